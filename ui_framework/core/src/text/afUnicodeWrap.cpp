// Breaking a laid-out line into visual rows: where a row may end, and splitting the
// item a row ends inside.
#include "corvel/ui/afUnicode.h"

#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>

namespace corvel {

afUnicodeItem afUnicode::splitItem(size_t index, int count) {
    afUnicodeItem first = m_items[index];
    afUnicodeItem& second = m_items[index];
    const int* widths = getLogicalWidths(index);
    int firstWidth = 0;
    for (int i = 0; i < count; ++i)
        firstWidth += widths[i];
    // Clusters count from the item's first glyph: glyphs before the first character's
    // cluster (a dotted circle the shaper put before a mark) belong to the first part.
    int glyphSplit = m_clusters[first.firstChar + count];
    second.firstChar += count;
    second.charCount -= count;
    second.firstGlyph += glyphSplit;
    second.glyphCount -= glyphSplit;
    second.width -= firstWidth;
    second.analysis.fLinkBefore = 0;
    // The second part's clusters count from its own first glyph.
    for (int i = 0; i < second.charCount; ++i)
        m_clusters[second.firstChar + i] = static_cast<WORD>(m_clusters[second.firstChar + i] - glyphSplit);
    first.charCount = count;
    first.glyphCount = glyphSplit;
    first.width = firstWidth;
    first.analysis.fLinkAfter = 0;
    return first;
}

int afUnicode::findBreakOffset(int index, int room, int totalRoom, int rowStart) {
    const int length = static_cast<int>(m_text.size());
    int j = m_items[index].firstChar;
    int r = room;
    for (size_t k = index; k < m_items.size(); ++k) {
        const int* widths = getLogicalWidths(k);
        const afUnicodeItem& item = m_items[k];
        for (j = item.firstChar; j < item.endChar(); ++j) {
            r -= widths[j - item.firstChar];
            if (r < 0)
                break;
        }
        if (r < 0)
            break;
    }
    if (j >= length)
        return length;
    int result = j;
    if (!(m_attrs[j] & WHITE_SPACE) && j > 0) {
        // The walk back may reach into the items before: their widths are taken as it enters
        // them, not from the line's start, which for each row of a line of many items cost
        // a pass over every item before it.
        int widthsFrom = m_items[itemAt(j)].firstChar;
        getLogicalWidths(itemAt(j));
        int sum = 0;
        int charStop = -1;
        int found = -1;
        for (int k = j; k >= 0; --k) {
            if (k < widthsFrom) {
                // Characters of rows closed already, not in any item here, have theirs.
                const int item = itemAt(k);
                getLogicalWidths(item);
                widthsFrom = std::min(k, m_items[item].firstChar);
            }
            sum += m_logicalWidths[k];
            if (sum > totalRoom)
                break;
            if (m_attrs[k] & (SOFT_BREAK | WHITE_SPACE | WORD_STOP)) {
                found = k;
                break;
            }
            if (charStop < 0 && (m_attrs[k] & CHAR_STOP))
                charStop = k;
        }
        // A break at or before the row's start would leave the row empty.
        if (found > rowStart)
            result = found;
        else
            result = charStop >= 0 ? charStop : j;
    }
    while (result < length && (m_attrs[result] & WHITE_SPACE))
        ++result;
    return result;
}

void afUnicode::closeRow(int firstItem, int endItem) {
    const int first = static_cast<int>(m_rowItems.size());
    m_rowItems.insert(m_rowItems.end(), m_items.begin() + firstItem, m_items.begin() + endItem);
    closeRowItems(first);
}

void afUnicode::closeRowItems(int first) {
    int width = 0;
    for (size_t i = static_cast<size_t>(first); i < m_rowItems.size(); ++i)
        width += m_rowItems[i].width;
    m_rowEnds.push_back(static_cast<int32_t>(m_rowItems.size()) - 1);
    m_rowWidths.push_back(width);
    m_widestRow = std::max(m_widestRow, width);
}

// Ends the row that begins with item rowFirst before the character at offset, splitting
// the item there; returns the item the next row begins with. The rows' items are gathered
// apart and the part of a split item after the offset takes the item's place: inserting
// the parts in the line's items moved every item after them, for each row of a long line.
// The items left before rowFirst are read only for their characters' widths, taken already.
int afUnicode::closeRowAt(int offset, int rowFirst) {
    const int k = itemAt(offset);
    const int first = static_cast<int>(m_rowItems.size());
    m_rowItems.insert(m_rowItems.end(), m_items.begin() + rowFirst, m_items.begin() + k);
    if (offset > m_items[k].firstChar)
        m_rowItems.push_back(splitItem(k, offset - m_items[k].firstChar));
    closeRowItems(first);
    return k;
}

// The rows' items become the line's; the old ones are given back, not kept with every
// cached line.
void afUnicode::takeRowItems() {
    m_items.swap(m_rowItems);
    std::vector<afUnicodeItem>().swap(m_rowItems);
}

// Blanks that end a row inside right-to-left text take the paragraph's level, as the
// bidirectional algorithm has the blanks at the end of a line: the whole line gave them the
// level of the text around them and drew them at the left of the row's right-to-left words,
// where a layout ending there (the row alone, or a window of rows) draws them at the row's
// end. The blanks at the line's end have that level already.
void afUnicode::levelRowEnds(BYTE paragraphLevel) {
    if (m_rowEnds.size() < 2)
        return;
    std::vector<afUnicodeItem> items;
    items.reserve(m_items.size() + m_rowEnds.size());
    std::vector<int32_t> ends;
    ends.reserve(m_rowEnds.size());
    int first = 0;
    for (size_t row = 0; row < m_rowEnds.size(); ++row) {
        const int last = m_rowEnds[row];
        afUnicodeItem letters;
        const int split = row + 1 < m_rowEnds.size() ? levelTrailingBlanks(first, last, paragraphLevel, letters) : -1;
        for (int i = first; i <= last; ++i) {
            if (i == split)
                items.push_back(letters);
            items.push_back(m_items[static_cast<size_t>(i)]);
        }
        ends.push_back(static_cast<int32_t>(items.size()) - 1);
        first = last + 1;
    }
    m_items.swap(items);
    m_rowEnds.swap(ends);
}

// The blanks at the end of the row of items [first, last], back over the items that hold
// nothing else. An item with other characters before its blanks is split there: it keeps the
// blanks, `letters` takes the rest, to go before it; its index is returned (-1: none split).
int afUnicode::levelTrailingBlanks(int first, int last, BYTE paragraphLevel, afUnicodeItem& letters) {
    for (int k = last; k >= first; --k) {
        afUnicodeItem& item = m_items[static_cast<size_t>(k)];
        const int end = item.endChar();
        int blanks = end;
        while (blanks > item.firstChar && m_text[static_cast<size_t>(blanks - 1)] == L' ')
            --blanks;
        if (item.kind != afUnicodeItem::TEXT || blanks == end)
            return -1;
        const bool split = blanks > item.firstChar;
        if (split && item.analysis.s.uBidiLevel == paragraphLevel)
            return -1;
        if (split)
            letters = splitItem(static_cast<size_t>(k), blanks - item.firstChar);
        afUnicodeItem& trailing = m_items[static_cast<size_t>(k)];
        trailing.analysis.s.uBidiLevel = paragraphLevel;
        trailing.analysis.fRTL = paragraphLevel & 1;
        trailing.analysis.fLayoutRTL = paragraphLevel & 1;
        if (split)
            return k;
    }
    return -1;
}

void afUnicode::cutGivenRows() {
    const int length = static_cast<int>(m_text.size());
    int rowFirst = 0;
    int previous = 0;
    m_rowItems.clear();
    for (int32_t offset : m_givenRowStarts) {
        if (offset <= previous || offset >= length)
            continue;
        previous = offset;
        rowFirst = closeRowAt(offset, rowFirst);
    }
    closeRow(rowFirst, static_cast<int>(m_items.size()));
    takeRowItems();
    levelRowEnds(m_context ? static_cast<BYTE>(m_context->scriptState()->uBidiLevel) : 0);
    orderRows();
}

void afUnicode::wrapRows(afUnicodeContext& context) {
    m_rowEnds.clear();
    m_rowWidths.clear();
    m_widestRow = 0;
    const int length = static_cast<int>(m_text.size());
    const int wrapWidth = context.wrapWidth();
    if (context.wrapEnabled() && !m_givenRowStarts.empty() && !m_items.empty()) {
        cutGivenRows();
        return;
    }
    if (!context.wrapEnabled() || wrapWidth <= 0 || wrapWidth >= m_lineWidth) {
        m_rowEnds.push_back(static_cast<int32_t>(m_items.size()) - 1);
        m_rowWidths.push_back(m_lineWidth);
        m_widestRow = m_lineWidth;
        return;
    }
    int row = 0;
    int rowFirst = 0;
    int room = context.rowRoom(*this, 0);
    m_rowItems.clear();
    for (size_t i = 0; i < m_items.size();) {
        int width = m_items[i].width;
        if (width <= room) {
            room -= width;
            ++i;
            continue;
        }
        int rowStart = m_items[rowFirst].firstChar;
        int offset = findBreakOffset(static_cast<int>(i), room, context.rowRoom(*this, row), rowStart);
        if (offset <= rowStart) {
            // A row takes at least one cluster, or a room of 0 or less would split here for ever.
            offset = rowStart + 1;
            while (offset < length && !(m_attrs[offset] & CHAR_STOP))
                ++offset;
        }
        if (offset >= length || m_items[itemAt(offset)].kind == afUnicodeItem::LINE_BREAK) {
            room -= width;
            ++i;
            continue;
        }
        rowFirst = closeRowAt(offset, rowFirst);
        ++row;
        room = context.rowRoom(*this, row);
        i = rowFirst;
    }
    closeRow(rowFirst, static_cast<int>(m_items.size()));
    takeRowItems();
    levelRowEnds(m_context ? static_cast<BYTE>(m_context->scriptState()->uBidiLevel) : 0);
    orderRows();
}

} // namespace corvel
