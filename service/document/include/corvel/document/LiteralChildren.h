// The children of a rule whose match is one of a few literal texts, in one table: at a
// place, the first of them in the rule's order whose literal stands there is the match, and
// the line parser asks the table once where it would ask each of those children. Built with
// the rule on one thread, then only read.
#pragma once
#include "corvel/document/FirstUnits.h"
#include "corvel/document/PatternStart.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class LiteralChildren {
public:
    // A literal standing at a place.
    struct Found {
        size_t index;   // the child's place among the rule's children
        int32_t length; // or PatternStart::ASK_ENGINE: a unit outside ASCII beside a word
                        // literal leaves the \b to the engine
        int groups;     // the capture groups the literal fills besides group 0: 0 or 1
    };

    // The child at `index` (after every child added before), whose pattern matches exactly
    // one of its literals (literalGroups() >= 0).
    void add(size_t index, const PatternStart& start);
    bool empty() const { return m_entries.empty(); }
    // The units a literal begins with: where a word literal of \b-bounded ones begins, only
    // a place where a \b can hold can start a match.
    const FirstUnits& firstAnywhere() const { return m_firstAnywhere; }
    const FirstUnits& firstOfWords() const { return m_firstOfWords; }

    // The literals standing at the place, first child first: `cursor` starts at 0 and moves
    // on with each call; false when none is left.
    bool next(const wchar_t* text, int32_t length, int32_t at, size_t& cursor, Found& found) const;

private:
    static constexpr int OTHER_ROW = 128; // literals beginning with a unit from 128 on

    static constexpr uint32_t NONE = UINT32_MAX;

    struct Entry {
        uint32_t offset; // of the text in m_texts
        uint32_t length;
        uint32_t index;
        uint32_t next;  // the row's next entry, or NONE
        wchar_t second; // the literal's second unit, 0 for one of one unit
        uint8_t groups;
        bool wordBounded;
    };

    static int rowOf(wchar_t unit) { return unit < 0x80 ? unit : OTHER_ROW; }

    // A row's entries are chained in the order their children came: those of each first unit,
    // and those of every first unit from 128 on.
    std::vector<Entry> m_entries;
    // Made with the first entry: most rules have no literal children.
    std::vector<uint32_t> m_rowFirst;
    std::vector<uint32_t> m_rowLast;
    std::wstring m_texts;
    FirstUnits m_firstAnywhere;
    FirstUnits m_firstOfWords; // but not of any other literal
};

} // namespace corvel
