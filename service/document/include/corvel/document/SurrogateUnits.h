// The two halves of a UTF-16 surrogate pair, which together are one character outside the
// Basic Multilingual Plane.
#pragma once

namespace corvel {

inline bool isHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

inline bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace corvel
