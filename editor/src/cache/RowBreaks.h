// What wrapping a long line reads of a unit to find where a row may end: whether it is a
// blank (which hangs past the row's end) and its class, where a word starts when the class
// changes. One definition for the scan and for the count that must agree with it.
#pragma once
#include "zem/base/CharClass.h"

#include <cstdint>

namespace corvel {
namespace rowbreaks {

inline bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Letters and digits, and blanks, form runs no word starts inside.
inline uint16_t wordClass(wchar_t c) {
    return static_cast<uint16_t>(zem::getCharFlags(c) & (zem::CHAR_WORD | zem::CHAR_SPACE));
}

// Whether a word or a run of blanks starts at a unit, given the class of the unit before it.
inline bool startsWord(wchar_t c, uint16_t classBefore) {
    const uint16_t cls = wordClass(c);
    return !(cls && cls == classBefore);
}

} // namespace rowbreaks
} // namespace corvel
