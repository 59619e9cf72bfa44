// Where on a line a match of a pattern can start, worked out from the pattern's syntax
// tree: at a unit of its first units and, where the syntax says so, only at a word boundary, only at a
// line's start, or only where one of a few literal texts stands. The line parser starts the
// engine's search at the first of those places, and does not call it on a line without one.
// Whatever the reading does not know widens the places; it never narrows them.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/LeadSequence.h"
#include "corvel/document/ScannedLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class PatternTree;

class PatternStart {
public:
    // Every place of every line.
    PatternStart() : m_first(FirstUnits::any()) {}
    // From a pattern's syntax tree, or its text and engine option bits.
    static PatternStart of(const PatternTree& tree);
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
