// One line as the line parser reads it before asking patterns about it: the units it
// holds, where each stands, and where a \b or a ^ can hold. Worked out once per line for
// every pattern.
#pragma once
#include "corvel/document/FirstUnits.h"

#include <cstdint>
#include <vector>

namespace corvel {

// Sets of places are bits, `words` 64-bit words a set, place p at bit p % 64 of word p / 64.
struct ScannedLine {
    static constexpr int OTHER_ROW = 128; // the row of every unit from 128 on

    const wchar_t* text = nullptr;
    int32_t length = 0;
    int32_t words = 0;
    FirstUnits present; // the units the line holds
    // Where each unit stands, a row of `words` words per ASCII unit and one for all the
    // others; only the rows of units the line holds are written.
    std::vector<uint64_t> unitPlaces;
    std::vector<uint64_t> boundaries; // where a \b can hold
    std::vector<uint64_t> lineStarts; // where a ^ can hold

    void scan(const wchar_t* lineText, int32_t lineLength);
    // Where the units stand, as `words` words.
    void placesOf(const FirstUnits& units, uint64_t* out) const;
    const uint64_t* row(int unit) const { return &unitPlaces[static_cast<size_t>(unit) * static_cast<size_t>(words)]; }
    // The first place of the set at or after `from`, moved back to the start of a surrogate
    // pair that it would split; the line's length when none.
    int32_t first(const uint64_t* places, int32_t from) const;

private:
    // The last few large unit sets asked about, and their places, `words` words each.
    static constexpr int MEMO_SIZE = 8;
    static constexpr int MEMO_FROM = 4; // fewer units are quicker to put together than to look up
    mutable FirstUnits m_memo[MEMO_SIZE];
    int32_t m_rowWords = 0; // the words a row had on the line before
    mutable std::vector<uint64_t> m_memoPlaces;
    mutable int m_memoCount = 0;
};

// The lowest set bit of a word that has one; a 32-bit target has no instruction for 64 bits.
inline int lowestBit(uint64_t bits) {
    uint32_t low = static_cast<uint32_t>(bits);
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(bits >> 32));
}

// What a unit beside a word says of the \b between them.
enum class Side { BOUNDARY, NO_BOUNDARY, ASK_ENGINE };
// Outside ASCII the engine's idea of a word unit is not followed here.
inline Side wordSide(wchar_t unit) {
    if (unit >= 0x80)
        return Side::ASK_ENGINE;
    const bool word = (unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z') ||
                      (unit >= L'0' && unit <= L'9') || unit == L'_';
    return word ? Side::NO_BOUNDARY : Side::BOUNDARY;
}

} // namespace corvel
