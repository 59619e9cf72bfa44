// Hit testing of a laid-out line: offsets to x and back, rows, caret stops.
#include "corvel/ui/afUnicode.h"

#include "corvel/ui/afUnicodeContext.h"
#include "zem/log/LogManager.h"

#include <algorithm>
#include <cstdlib>

namespace corvel {

namespace {
constexpr uint32_t UI_LOG_SOURCE = 0x629B9E5Bu;
}

// Adds up the items standing left of a visual position, counted from firstPosition. Positions are
// visual and m_items is logical, hence the step through m_visualOrder.
int afUnicode::widthBefore(int firstPosition, int position) const {
    int x = 0;
    for (int p = firstPosition; p < position; ++p)
        x += m_items[m_visualOrder[p]].width;
    return x;
}

// Gives the x of a character's edge from the item's left side. cp counts from the item's first
// character, and trailing picks the edge after it.
int afUnicode::itemXFromOffset(const afUnicodeItem& item, int cp, bool trailing) const {
    int x = 0;
    if (FAILED(ScriptCPtoX(cp, trailing ? TRUE : FALSE, item.charCount, item.glyphCount,
                           m_clusters.data() + item.firstChar, m_visattrs.data() + item.firstGlyph,
                           m_advances.data() + item.firstGlyph, &item.analysis, &x)))
        return 0;
    // Right to left the distance is taken from the right side: 12 in an item 50 wide becomes 38.
    return item.rightToLeft() ? item.width - x : x;
}

namespace {

// The item holding ch, or for offsets beyond the text the last one, not counting a final
// line break.
int itemForOffset(const std::vector<afUnicodeItem>& items, int ch) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (ch < items[i].endChar())
            return static_cast<int>(i);
    }
    int last = static_cast<int>(items.size()) - 1;
    // A line that holds nothing but its break keeps item 0. With no items at all the result is -1,
    // so callers rule out an empty line first.
    if (last > 0 && items[last].kind == afUnicodeItem::LINE_BREAK)
        --last;
    return last;
}

} // namespace

// Steps back to the nearest caret stop. With a letter at 0 and its mark at 1, offset 1 becomes 0;
// offset 0 and offsets at or past the end come back unchanged.
int afUnicode::characterStart(int offset) const {
    const int length = static_cast<int>(std::min(m_text.size(), m_attrs.size()));
    while (offset > 0 && offset < length && !(m_attrs[offset] & CHAR_STOP))
        --offset;
    return offset;
}

int afUnicode::getXFromOffset(int offset, bool trailing, int extraColumns) {
    // The system places a place inside a character (between the halves of a pair, before a
    // mark) half way into it where the character ends an item, and at its start elsewhere.
    offset = characterStart(offset);
    int spaceWidth = m_context ? m_context->spaceWidth() : 0;
    if (m_items.empty())
        return extraColumns * spaceWidth;
    // A trailing place belongs to the character before it: offset 5 trailing is the far edge of
    // character 4.
    int ch = std::max(0, offset - (trailing ? 1 : 0));
    int index = itemForOffset(m_items, ch);
    int position = static_cast<int>(std::find(m_visualOrder.begin(), m_visualOrder.end(), index) - m_visualOrder.begin());
    const afUnicodeItem& item = m_items[index];
    // An offset beyond the text is held to the end of the last item.
    int cp = std::min(ch - item.firstChar, item.charCount);
    return widthBefore(0, position) + itemXFromOffset(item, cp, trailing) + extraColumns * spaceWidth;
}

// At a wrap the trailing flag decides the row. If the first row ends at offset 10, 10 trailing
// looks up character 9 and stays on row 0, while 10 leading is on row 1.
int afUnicode::getRowFromOffset(int offset, bool trailing) const {
    if (m_items.empty() || m_rowEnds.empty())
        return 0;
    int ch = std::max(0, offset - (trailing ? 1 : 0));
    int index = itemForOffset(m_items, ch);
    // Rows are contiguous stretches of items, bounded by the same indices in both orders.
    for (int row = 0; row < rowCount(); ++row) {
        if (index <= m_rowEnds[row])
            return row;
    }
    return rowCount() - 1;
}

int afUnicode::getRowXFromOffset(int offset, bool trailing, int extraColumns, int* row) {
    offset = characterStart(offset);
    *row = getRowFromOffset(offset, trailing);
    int spaceWidth = m_context ? m_context->spaceWidth() : 0;
    int indent = m_context ? m_context->getRowIndent(*this, *row) : 0;
    if (m_items.empty())
        return indent + extraColumns * spaceWidth;
    int ch = std::max(0, offset - (trailing ? 1 : 0));
    int index = itemForOffset(m_items, ch);
    int first = rowFirstPosition(*row);
    int position = first;
    // Searches only this row's positions, so that the width added below starts at the row's left
    // edge and not the line's.
    while (position <= m_rowEnds[*row] && m_visualOrder[position] != index)
        ++position;
    const afUnicodeItem& item = m_items[index];
    int cp = std::min(ch - item.firstChar, item.charCount);
    return indent + widthBefore(first, position) + itemXFromOffset(item, cp, trailing) + extraColumns * spaceWidth;
}

int afUnicode::getRowStart(int row) const {
    row = std::min(row, rowCount() - 1);
    if (m_items.empty() || row <= 0)
        return 0;
    // m_rowEnds holds the index of each row's last item, so the next item opens the following row.
    return m_items[m_rowEnds[row - 1] + 1].firstChar;
}

// Returns the offset where the row's text ends, before a closing line break. soft turns false only
// for such a break; an empty line and a last row without a break report true.
int afUnicode::getRowEnd(int row, bool* soft) const {
    *soft = true;
    if (m_items.empty())
        return 0;
    row = std::max(0, std::min(row, rowCount() - 1));
    const afUnicodeItem& last = m_items[m_rowEnds[row]];
    if (last.kind == afUnicodeItem::LINE_BREAK) {
        *soft = false;
        return last.firstChar;
    }
    return last.endChar();
}

// Finds the x of a character's edge, measured from firstPosition. It returns false and leaves x
// alone when the character's item is outside the range, as when it stands on another row.
bool afUnicode::edgeXInRange(int unit, bool trailing, int firstPosition, int lastPosition, int& x) const {
    const int index = itemForOffset(m_items, unit);
    for (int position = firstPosition; position <= lastPosition; ++position) {
        if (m_visualOrder[position] == index) {
            const afUnicodeItem& item = m_items[index];
            x = widthBefore(firstPosition, position) + itemXFromOffset(item, unit - item.firstChar, trailing);
            return true;
        }
    }
    return false;
}

int afUnicode::getOffsetFromX(int x, bool* trailing, int* extraColumns) {
    return getOffsetFromXRange(static_cast<int>(m_visualOrder.size()) - 1, 0, x, m_lineWidth, true, trailing,
                               extraColumns);
}

int afUnicode::getOffsetFromRowX(int row, int x, bool* trailing, int* extraColumns) {
    if (m_rowEnds.empty())
        return getOffsetFromX(x, trailing, extraColumns);
    row = std::max(0, std::min(row, rowCount() - 1));
    int indent = m_context ? m_context->getRowIndent(*this, row) : 0;
    // The range counts x from its own first item, so the row's indent is taken off first.
    return getOffsetFromXRange(m_rowEnds[row], rowFirstPosition(row), x - indent, m_rowWidths[row],
                               isLastRow(row), trailing, extraColumns);
}

// Turns an x within a range of visual positions into an offset. It first sets aside a closing
// break, then answers for an x past the end, and otherwise finds the item under x, asks the system
// for the character and moves the result off the inside of a character. A failed conversion gives
// -1.
int afUnicode::getOffsetFromXRange(int lastPosition, int firstPosition, int x, int rangeWidth, bool isLastRow,
                                   bool* trailing, int* extraColumns) {
    if (extraColumns)
        *extraColumns = 0;
    // A closing line break is not a place to click into.
    int endOffset = lastPosition >= firstPosition ? m_items[lastPosition].endChar() : 0;
    // Looks in m_items directly, not through the visual order: a row is bounded by the same
    // indices in both, so this is its last item in the text.
    if (lastPosition >= firstPosition && m_items[lastPosition].kind == afUnicodeItem::LINE_BREAK) {
        rangeWidth -= m_items[lastPosition].width;
        endOffset = m_items[lastPosition].firstChar;
        --lastPosition;
    }
    if (lastPosition < firstPosition || x >= rangeWidth) {
        if (isLastRow && extraColumns) {
            // At least 1, because it divides below.
            int unit = std::max(1, m_context ? m_context->spaceWidth() : 1);
            // Rounded to the nearest column: with spaces 8 wide, 20 pixels beyond give 2 columns
            // and 21 give 3.
            int beyond = std::max(0, x - rangeWidth);
            *extraColumns = beyond / unit + (beyond % unit > unit / 2 ? 1 : 0);
            *trailing = true;
            return m_logicalLength;
        }
        *trailing = lastPosition >= firstPosition ? !m_items[m_visualOrder[lastPosition]].rightToLeft() : false;
        return lastPosition >= firstPosition ? endOffset : (firstPosition < static_cast<int>(m_items.size())
                                                                ? m_items[firstPosition].firstChar
                                                                : 0);
    }
    // An x left of the range is treated as its left edge, and the side is set again at the end.
    bool negative = x < 0;
    if (negative)
        x = 0;
    int position = firstPosition;
    int start = 0;
    // An x exactly on a border belongs to the item on its right: with widths 30 and 40, 30 falls
    // at 0 of the second. The last item is never passed.
    while (position < lastPosition && x >= start + m_items[m_visualOrder[position]].width) {
        start += m_items[m_visualOrder[position]].width;
        ++position;
    }
    const afUnicodeItem& item = m_items[m_visualOrder[position]];
    int itemX = x - start;
    // The inverse of the mirroring in itemXFromOffset.
    if (item.analysis.fLayoutRTL)
        itemX = item.width - itemX;
    int cp = 0;
    int trailingUnits = 0;
    if (FAILED(ScriptXtoCP(itemX, item.charCount, item.glyphCount, m_clusters.data() + item.firstChar,
                           m_visattrs.data() + item.firstGlyph, m_advances.data() + item.firstGlyph, &item.analysis,
                           &cp, &trailingUnits))) {
        zem::logMessage(1, UI_LOG_SOURCE, L"afUnicode::getOffsetFromXRange(): Converting X to offset failed.\n");
        return -1;
    }
    // With the item starting at 10, cp 3 and one trailing unit give offset 14, trailing, which
    // getXFromOffset reads as the far edge of character 13.
    int offset = item.firstChar + cp + trailingUnits;
    *trailing = trailingUnits != 0;
    // The system splits a cluster of several units evenly among them, and Wine's itemizer may
    // leave a mark an item apart from its letter: either way a click could land inside a
    // character (between a letter and its mark), where the caret never stops and typing would
    // part them. It goes to the character's nearer edge.
    if (const int start = characterStart(offset); start != offset) {
        const int end = findCaretStop(offset, true, false);
        int startX = 0, endX = 0;
        // When either edge lies outside this range the offset is kept, since the two distances
        // could not be compared.
        if (edgeXInRange(start, false, firstPosition, lastPosition, startX) &&
            edgeXInRange(end - 1, true, firstPosition, lastPosition, endX)) {
            // A tie goes to the start.
            const bool toEnd = std::abs(x - endX) < std::abs(x - startX);
            offset = toEnd ? end : start;
            *trailing = toEnd;
        }
    }
    // Keeps the place on this row; as a leading offset it would count as the start of the next
    // one.
    if (offset == endOffset)
        *trailing = true;
    // The left edge of a right-to-left item is its trailing side.
    if (negative)
        *trailing = m_items[m_visualOrder[firstPosition]].rightToLeft();
    return offset;
}

// Finds a stop at offset or beyond it in the given direction. The offset itself counts, so a
// caller that wants to move has to step off it first. Searching back without success gives -1,
// searching forward gives m_logicalLength.
int afUnicode::findCaretStop(int offset, bool forward, bool byWord) const {
    const int length = static_cast<int>(m_text.size());
    if (offset >= length)
        return offset;
    const uint8_t mask = byWord ? (WORD_STOP | WHITE_SPACE) : CHAR_STOP;
    if (forward) {
        // Characters past the logical length are no stops, even when the text holds them.
        int end = std::min(length, m_logicalLength);
        for (int k = std::max(0, offset); k < end; ++k) {
            if (m_attrs[k] & mask)
                return k;
        }
        return m_logicalLength;
    }
    for (int k = offset; k >= 0; --k) {
        if (m_attrs[k] & mask)
            return k;
    }
    return -1;
}

} // namespace corvel
