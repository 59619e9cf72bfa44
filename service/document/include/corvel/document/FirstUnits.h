// A set of code units: those a match of a pattern can start with (worked out from the
// pattern's syntax tree), so that the line parser can pass over a pattern on a line that
// holds none of them without running the engine; or those a line holds. A pattern the
// reading does not know starts with "any unit". A match at the very end of the text, where
// the parser never stands, is left out: there a $ stands before no unit at all.
#pragma once
#include <cstdint>
#include <string>

namespace corvel {

class PatternTree;

class FirstUnits {
public:
    // Every unit: what an unknown pattern, or one that can match empty text, starts with.
    static FirstUnits any();
    // Units 0-63 and 64-127 as bits, and whether the units from 128 on are in.
    static FirstUnits ofWords(uint64_t low, uint64_t high, bool other) {
        FirstUnits out;
        out.m_ascii[0] = low;
        out.m_ascii[1] = high;
        out.m_other = other;
        return out;
    }
    bool operator==(const FirstUnits& other) const {
        return m_ascii[0] == other.m_ascii[0] && m_ascii[1] == other.m_ascii[1] && m_other == other.m_other;
    }
    // From a pattern's syntax tree, or its text and engine option bits.
    static FirstUnits of(const PatternTree& tree);
    static FirstUnits of(const std::wstring& pattern, uint32_t options);
    // The units present in a text.
    static FirstUnits presentIn(const wchar_t* text, int32_t length);

    bool isAny() const { return m_ascii[0] == ~0ull && m_ascii[1] == ~0ull && m_other; }
    // Whether a unit of this set is in the other.
    bool meets(const FirstUnits& other) const {
        return (m_ascii[0] & other.m_ascii[0]) || (m_ascii[1] & other.m_ascii[1]) || (m_other && other.m_other);
    }

    bool has(wchar_t unit) const { return unit >= 128 ? m_other : ((m_ascii[unit >> 6] >> (unit & 63)) & 1) != 0; }
    // The units of both sets.
    FirstUnits common(const FirstUnits& other) const {
        FirstUnits out;
        out.m_ascii[0] = m_ascii[0] & other.m_ascii[0];
        out.m_ascii[1] = m_ascii[1] & other.m_ascii[1];
        out.m_other = m_other && other.m_other;
        return out;
    }
    // The units of this set that are not in the other.
    FirstUnits without(const FirstUnits& other) const {
        FirstUnits out;
        out.m_ascii[0] = m_ascii[0] & ~other.m_ascii[0];
        out.m_ascii[1] = m_ascii[1] & ~other.m_ascii[1];
        out.m_other = m_other && !other.m_other;
        return out;
    }
    // Units 0-63 (word 0) and 64-127 (word 1), a bit each; and whether any from 128 on is in.
    uint64_t asciiWord(int word) const { return m_ascii[word]; }
    bool hasOther() const { return m_other; }

    // How many units the set holds, all those from 128 on counted as many.
    int weight() const;

    void add(wchar_t unit);
    void addRange(wchar_t first, wchar_t last);
    void addAll(const FirstUnits& other);

private:
    uint64_t m_ascii[2] = {0, 0}; // units below 128
    bool m_other = false;         // any unit from 128 on
};

} // namespace corvel
