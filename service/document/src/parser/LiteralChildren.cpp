/*
 * Matches child patterns that come down to fixed literals by comparing characters. add appends
 * each non-empty literal to one shared string and links its entry into a row chosen by first
 * character; next walks that row and hands back one match per call, with a cursor kept by the
 * caller. Rows keep the order of adding, so children must be added in order of priority.
 */
#include "corvel/document/LiteralChildren.h"

#include <algorithm>
#include <cstdint>

namespace corvel {

void LiteralChildren::add(size_t index, const PatternStart& start) {
    for (const std::wstring& literal : start.literals()) {
        if (literal.empty())
            continue;
        Entry entry;
        entry.offset = static_cast<uint32_t>(m_texts.size());
        entry.length = static_cast<uint32_t>(literal.size());
        entry.index = static_cast<uint32_t>(index);
        entry.second = literal.size() > 1 ? literal[1] : 0;
        entry.groups = static_cast<uint8_t>(start.literalGroups());
        entry.wordBounded = start.wordBounded();
        entry.next = NONE;
        m_texts += literal;
        // The two sets stay disjoint: a character that starts an unbounded literal leaves the word
        // set for good. After the word "if" and then an unbounded "i+", "i" is in m_firstAnywhere
        // alone.
        if (!entry.wordBounded) {
            m_firstAnywhere.add(literal[0]);
            m_firstOfWords = m_firstOfWords.without(m_firstAnywhere);
        } else if (!m_firstAnywhere.has(literal[0])) {
            m_firstOfWords.add(literal[0]);
        }
        // Children come in order: a child's literals go at the end of their rows.
        if (m_rowFirst.empty()) {
            m_rowFirst.assign(OTHER_ROW + 1, NONE);
            m_rowLast.assign(OTHER_ROW + 1, NONE);
        }
        const int row = rowOf(literal[0]);
        const uint32_t added = static_cast<uint32_t>(m_entries.size());
        m_entries.push_back(entry);
        if (m_rowLast[row] == NONE)
            m_rowFirst[row] = added;
        else
            m_entries[m_rowLast[row]].next = added;
        m_rowLast[row] = added;
    }
}

// Needs at below length and at least one literal added, since the rows are made by the first add.
// With "if", "in" and "i" added unbounded, the text "in" gives "in" with cursor 3, then "i" with
// cursor SIZE_MAX, then false.
bool LiteralChildren::next(const wchar_t* text, int32_t length, int32_t at, size_t& cursor, Found& found) const {
    const wchar_t unit = text[at];
    const size_t left = static_cast<size_t>(length - at);
    const wchar_t second = left > 1 ? text[at + 1] : 0;
    // The cursor is 0 before the row's first entry, SIZE_MAX past its last, else one past
    // the entry to look at.
    if (cursor == SIZE_MAX)
        return false;
    uint32_t k = cursor == 0 ? m_rowFirst[rowOf(unit)] : static_cast<uint32_t>(cursor - 1);
    for (; k != NONE; k = m_entries[k].next) {
        const Entry& entry = m_entries[k];
        if (entry.length > left || (entry.length > 1 && entry.second != second))
            continue;
        // Literals are short: a loop, not a call, compares them.
        const wchar_t* literal = m_texts.data() + entry.offset;
        // Starts at 0, so literals with different first characters can share a row.
        uint32_t same = 0;
        while (same < entry.length && literal[same] == text[at + same])
            ++same;
        if (same < entry.length)
            continue;
        int32_t matched = static_cast<int32_t>(entry.length);
        if (entry.wordBounded) {
            const int32_t after = at + matched;
            const Side before = at > 0 ? wordSide(text[at - 1]) : Side::BOUNDARY;
            const Side behind = after < length ? wordSide(text[after]) : Side::BOUNDARY;
            // A side that surely is no boundary rejects the literal even if the other side is
            // undecided; otherwise one undecided side leaves the answer to the engine.
            if (before == Side::NO_BOUNDARY || behind == Side::NO_BOUNDARY)
                continue;
            if (before == Side::ASK_ENGINE || behind == Side::ASK_ENGINE)
                matched = PatternStart::ASK_ENGINE;
        }
        cursor = entry.next == NONE ? SIZE_MAX : size_t(entry.next) + 1;
        found = Found{entry.index, matched, entry.groups};
        return true;
    }
    cursor = SIZE_MAX;
    return false;
}

} // namespace corvel
