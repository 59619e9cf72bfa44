// What wrapping a long line reads of a unit to find where a row may end: whether it is a
// blank (which hangs past the row's end) and its class, where a word starts when the class
// changes, and the breaks the layout's line breaking adds inside a word of CJK characters.
// One definition for the scan and for the count that must agree with it.
#pragma once
#include "corvel/document/SurrogateUnits.h"
#include "zem/base/CharClass.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace corvel {
namespace rowbreaks {

using corvel::isHighSurrogate;
using corvel::isLowSurrogate;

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

// How a unit of a word takes part in the breaks the layout's line breaking finds inside a run
// of word characters, where no word starts: between two ideographs, two kana or two Hangul
// syllables a row may end, but not before a small kana, a prolonged sound mark or an
// iteration mark; none between characters of two scripts, which the itemizer puts in items
// of their own, each broken alone. Fullwidth letters and digits break among their own kind.
enum Kind : uint8_t { NONE, IDEOGRAPH, ITERATION, KANA, SMALL_KANA, FULLWIDTH_LETTER, FULLWIDTH_DIGIT, HANGUL };

// The small kana, the prolonged sound mark and the kana iteration marks, sorted: no row ends
// before one.
constexpr wchar_t SMALL_KANAS[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,
                                   0x3095, 0x3096, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
                                   0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC, 0x30FD, 0x30FE};

inline bool isSmallKana(wchar_t c) {
    if (c >= 0xFF67)
        return c <= 0xFF70 || c == 0xFF9E || c == 0xFF9F;
    return std::binary_search(std::begin(SMALL_KANAS), std::end(SMALL_KANAS), c);
}

inline Kind kindOf(wchar_t c) {
    if (c < 0x3005)
        return NONE;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3007 || (c >= 0x3021 && c <= 0x3029) ||
        (c >= 0x3038 && c <= 0x303A))
        return IDEOGRAPH;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return HANGUL;
    if (c == 0x3005 || c == 0x303B)
        return ITERATION;
    if (isSmallKana(c))
        return SMALL_KANA;
    if ((c >= 0x3042 && c <= 0x3094) || c == 0x309F || (c >= 0x30A2 && c <= 0x30FA) || c == 0x30FF || c == 0xFF66 ||
        (c >= 0xFF71 && c <= 0xFF9D))
        return KANA;
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return FULLWIDTH_LETTER;
    if (c >= 0xFF10 && c <= 0xFF19)
        return FULLWIDTH_DIGIT;
    return NONE;
}

// Whether the line breaking finds a break between two units (of one word class, where it
// matters).
inline bool softBreak(wchar_t before, wchar_t c) {
    const Kind previous = kindOf(before);
    switch (kindOf(c)) {
    case IDEOGRAPH:
        return previous == IDEOGRAPH || previous == ITERATION;
    case KANA:
        return previous == KANA || previous == SMALL_KANA;
    case FULLWIDTH_LETTER:
    case FULLWIDTH_DIGIT:
    case HANGUL:
        return previous == kindOf(c);
    default:
        return false;
    }
}

// Whether a row may end before a unit that is not a blank, given the unit before it. Never
// between the halves of a surrogate pair, where the layout has no caret stop; a word starts
// at an emoji and after it, since a surrogate is neither a letter nor a blank.
inline bool mayEndBefore(wchar_t before, wchar_t c) {
    if (isLowSurrogate(c) && isHighSurrogate(before))
        return false;
    return startsWord(c, wordClass(before)) || softBreak(before, c);
}

} // namespace rowbreaks
} // namespace corvel
