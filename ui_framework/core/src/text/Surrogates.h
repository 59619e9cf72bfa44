// The halves of a UTF-16 surrogate pair, and characters read from and written to UTF-16 text
// a pair at a time.
#pragma once
#include "corvel/document/SurrogateUnits.h"

#include <cstdint>
#include <string>

namespace corvel {

// The character at i of text's length units (a pair's code point, or the unit alone, a lone
// half included), and how many units it takes.
inline uint32_t characterAt(const wchar_t* text, int i, int length, int* units) {
    if (isHighSurrogate(text[i]) && i + 1 < length && isLowSurrogate(text[i + 1])) {
        *units = 2;
        return 0x10000 + ((static_cast<uint32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    *units = 1;
    return text[i];
}

inline void appendCharacter(std::wstring& text, uint32_t c) {
    if (c < 0x10000) {
        text += static_cast<wchar_t>(c);
        return;
    }
    text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

} // namespace corvel
