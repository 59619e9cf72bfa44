#include "corvel/document/ScannedLine.h"

#include "corvel/document/PatternTree.h"

#include <algorithm>

namespace corvel {

namespace {

bool isLineTerminator(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Per ASCII unit: bit 0 a word unit, bit 1 a line terminator.
const uint8_t WORD_UNIT = 1;
const uint8_t LINE_END = 2;
struct AsciiKinds {
    uint8_t kind[0x80];
    AsciiKinds() {
        for (wchar_t c = 0; c < 0x80; ++c)
            kind[c] = static_cast<uint8_t>((isAsciiWord(c) ? WORD_UNIT : 0) | (isLineTerminator(c) ? LINE_END : 0));
    }
};
const AsciiKinds ASCII_KINDS;

} // namespace

void ScannedLine::scan(const wchar_t* lineText, int32_t lineLength) {
    text = lineText;
    length = lineLength;
    words = (lineLength + 63) / 64;
    const size_t rows = static_cast<size_t>(OTHER_ROW + 1) * static_cast<size_t>(words);
    if (words == 1 && m_rowWords == 1) {
        // Only the rows of the line before hold bits.
        for (int half = 0; half < 2; ++half) {
            for (uint64_t bits = present.asciiWord(half); bits; bits &= bits - 1)
                unitPlaces[static_cast<size_t>(half * 64 + lowestBit(bits))] = 0;
        }
        unitPlaces[OTHER_ROW] = 0;
    } else {
        unitPlaces.resize(rows);
        std::fill(unitPlaces.begin(), unitPlaces.begin() + rows, 0);
    }
    m_rowWords = words;
    boundaries.resize(static_cast<size_t>(words));
    lineStarts.resize(static_cast<size_t>(words));
    m_memoCount = 0;
    uint64_t units[2] = {0, 0};
    uint64_t carryWord = 0;  // the last place of the word before held a word unit
    uint64_t carryOther = 0; // ... a unit outside ASCII
    uint64_t carryEnd = 1;   // ... a line terminator (the line's start counts as one)
    bool other = false;
    uint64_t* places = unitPlaces.data();
    for (int32_t word = 0; word < words; ++word) {
        const int32_t base = word * 64;
        const int32_t end = std::min(length, base + 64);
        uint64_t wordPlaces = 0, otherPlaces = 0, endPlaces = 0;
        for (int32_t at = base; at < end; ++at) {
            const wchar_t unit = text[at];
            const int shift = at - base;
            if (unit < 0x80) {
                const uint8_t kind = ASCII_KINDS.kind[unit];
                wordPlaces |= uint64_t(kind & WORD_UNIT) << shift;
                endPlaces |= uint64_t((kind & LINE_END) >> 1) << shift;
                units[unit >> 6] |= 1ull << (unit & 63);
                places[static_cast<size_t>(unit) * static_cast<size_t>(words) + static_cast<size_t>(word)] |= 1ull
                                                                                                              << shift;
            } else {
                otherPlaces |= 1ull << shift;
                if (isLineTerminator(unit))
                    endPlaces |= 1ull << shift;
                other = true;
                places[static_cast<size_t>(OTHER_ROW) * static_cast<size_t>(words) + static_cast<size_t>(word)] |=
                    1ull << shift;
            }
        }
        const uint64_t valid = end - base == 64 ? ~0ull : (1ull << (end - base)) - 1;
        // A \b can hold between a word unit and another, and beside any unit outside ASCII,
        // whose idea of a word the engine keeps to itself; a ^ after a line terminator.
        const uint64_t wordBefore = wordPlaces << 1 | carryWord;
        const uint64_t otherBefore = otherPlaces << 1 | carryOther;
        boundaries[word] = ((wordPlaces ^ wordBefore) | otherPlaces | otherBefore | (word == 0 ? 1 : 0)) & valid;
        lineStarts[word] = (endPlaces << 1 | carryEnd) & valid;
        carryWord = wordPlaces >> 63;
        carryOther = otherPlaces >> 63;
        carryEnd = endPlaces >> 63;
    }
    present = FirstUnits::ofWords(units[0], units[1], other);
}

int32_t ScannedLine::first(const uint64_t* places, int32_t from) const {
    if (from < 0)
        from = 0;
    int32_t at = length;
    for (int32_t word = from >> 6; word < words; ++word) {
        uint64_t bits = places[word];
        if (word == from >> 6)
            bits &= ~0ull << (from & 63);
        if (bits) {
            at = word * 64 + lowestBit(bits);
            break;
        }
    }
    // The engine takes a surrogate pair as one character: a search never starts inside one.
    if (at > from && at < length && isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1]))
        --at;
    return at;
}

void ScannedLine::placesOf(const FirstUnits& units, uint64_t* out) const {
    const FirstUnits both = units.common(present);
    // Many patterns start with one of many units (a name, a number): their places are
    // worked out once a line for them all.
    uint64_t low = both.asciiWord(0), high = both.asciiWord(1);
    int counted = 0;
    for (; (low | high) && counted < MEMO_FROM; ++counted) {
        if (low)
            low &= low - 1;
        else
            high &= high - 1;
    }
    const bool many = counted == MEMO_FROM;
    const size_t size = static_cast<size_t>(words);
    for (int k = 0; many && k < m_memoCount; ++k) {
        if (m_memo[k] == both) {
            std::copy(m_memoPlaces.begin() + k * size, m_memoPlaces.begin() + (k + 1) * size, out);
            return;
        }
    }
    if (words == 1) {
        // Most lines: one word, kept in a register.
        const uint64_t* rows = unitPlaces.data();
        uint64_t set = both.hasOther() ? rows[OTHER_ROW] : 0;
        for (uint64_t bits = both.asciiWord(0); bits; bits &= bits - 1)
            set |= rows[lowestBit(bits)];
        for (uint64_t bits = both.asciiWord(1); bits; bits &= bits - 1)
            set |= rows[64 + lowestBit(bits)];
        out[0] = set;
    } else {
        std::fill(out, out + words, 0);
        for (int half = 0; half < 2; ++half) {
            for (uint64_t bits = both.asciiWord(half); bits; bits &= bits - 1) {
                const uint64_t* unitRow = row(half * 64 + lowestBit(bits));
                for (int32_t word = 0; word < words; ++word)
                    out[word] |= unitRow[word];
            }
        }
        if (both.hasOther()) {
            const uint64_t* unitRow = row(OTHER_ROW);
            for (int32_t word = 0; word < words; ++word)
                out[word] |= unitRow[word];
        }
    }
    if (!many)
        return;
    const int k = m_memoCount < MEMO_SIZE ? m_memoCount++ : MEMO_SIZE - 1;
    m_memo[k] = both;
    m_memoPlaces.resize(MEMO_SIZE * size);
    std::copy(out, out + words, m_memoPlaces.begin() + k * size);
}

} // namespace corvel
