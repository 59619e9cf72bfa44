// Where on a line a match of a pattern can start, read from the pattern's text: at a unit
// of its first units and, where the syntax says so, only at a word boundary, only at a
// line's start, or only where one of a few literal texts stands. The line parser starts the
// engine's search at the first of those places, and does not call it on a line without one.
// Whatever the reading does not know widens the places; it never narrows them.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/LeadSequence.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

// One line as PatternStart reads it, worked out once per line for every pattern. Sets of
// places are bits, `words` 64-bit words a set, place p at bit p % 64 of word p / 64.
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

class PatternStart {
public:
    // Every place of every line.
    PatternStart() : m_first(FirstUnits::any()) {}
    // From a pattern's text and its engine option bits.
    static PatternStart of(const std::wstring& pattern, uint32_t options);

    const FirstUnits& first() const { return m_first; }
    // Whether a line holding these units can hold a match: a match starts with a unit of
    // the first units and holds a unit of the required ones.
    bool canMatchIn(const FirstUnits& present) const {
        return m_first.meets(present) && (!m_hasRequired || m_required.meets(present));
    }
    // The units every match holds one of: every unit when nothing is known.
    FirstUnits required() const { return m_hasRequired ? m_required : FirstUnits::any(); }
    bool startsAtBoundary() const { return m_boundary; }
    bool startsAtLineStart() const { return m_lineStart; }
    // Sorted; every match begins with one of them (empty: not known).
    const std::vector<std::wstring>& literals() const { return m_literals; }

    // -1, or the capture groups of a pattern that matches exactly one of its literals: 0,
    // or 1 when one group holds it all. Either no literal begins another and nothing
    // asserts, or the literals are words between a \b on either side. Its match at a place
    // is the literal standing there, found without the engine.
    int literalGroups() const { return m_literalGroups; }
    // The literals are words between a \b on either side.
    bool wordBounded() const { return m_wordBounded; }
    // Where the engine must say: a \b beside a unit outside ASCII.
    static constexpr int32_t ASK_ENGINE = -1;
    // The length of the literal at the place, 0 when none stands there, or ASK_ENGINE.
    int32_t literalLengthAt(const wchar_t* text, int32_t length, int32_t at) const;

    // Every place of the line where a match can start, as `line.words` words.
    void places(const ScannedLine& line, uint64_t* out) const;
    // Whether a match can start at a place of places(), as far as what a match holds from
    // its place on tells; asked only where the engine would be.
    bool leadHoldsAt(const wchar_t* text, int32_t length, int32_t at) const {
        return m_lead.asksNothing() || m_lead.holdsAt(text, length, at);
    }

private:
    FirstUnits m_first;
    bool m_boundary = false;  // a \b stands at the start of every match
    bool m_lineStart = false; // a ^ or \A stands at the start of every match
    std::vector<std::wstring> m_literals;
    // The first two units of each literal of two or more, hashed into a set of bits (a unit
    // pair that shares a bit with a lead is a place too many, never one too few); and the
    // literals of one unit.
    static constexpr uint32_t LEAD_BITS = 1024;
    static uint32_t leadBit(wchar_t first, wchar_t second) { return (uint32_t(first) * 37u + second) % LEAD_BITS; }
    uint64_t m_leads[LEAD_BITS / 64] = {};
    FirstUnits m_singles;
    FirstUnits m_required; // every match holds one of these
    LeadSequence m_lead;   // what a match holds from its place on
    int m_literalGroups = -1;
    bool m_wordBounded = false; // the literals stand between a \b on either side
    bool m_hasRequired = false;
};

} // namespace corvel
