/*
 * Works out where a caret lands after a move and converts between text positions and x
 * coordinates, reading line layouts from the cache and changing no selection itself. computeMove
 * picks the method for a move code: character and word moves search with caretStop, while row and
 * page moves go through placeRows, which finds the target row and then the column under the wanted
 * x. A layout record may cover just a window of a long line, so columns are made relative to the
 * window before a record is asked and turned back afterwards. A nonzero virtualFlag ties a
 * position to the character before it.
 */
#include "corvel/editor/EditorPositionMap.h"

#include "corvel/editor/LineCache.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"

#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

namespace {

// Either flag on a character ends the word before it.
const uint8_t WORD_MASK = afUnicode::WORD_STOP | afUnicode::WHITE_SPACE;
const uint32_t DEFAULT_LOG_SOURCE = 0xE35E00DFu;
// How many windows of a long line a search for a word's edge walks before it stops at one.
const int MAX_WINDOWS_WALKED = 8;

void logNoIterator() {
    zem::logMessage(zem::LOG_INFO, DEFAULT_LOG_SOURCE, L"Editor::getOffset(): Cannot get subline iterator.\n");
}

} // namespace

EditorPositionMap::EditorPositionMap(LineCache& cache) : m_cache(cache) {}

// The moves hand back the position they were given when this is false.
bool EditorPositionMap::bound() {
    return m_cache.getSource() != nullptr && m_cache.getLineCount() > 0;
}

afUnicode* EditorPositionMap::lineAt(int32_t line) {
    return m_cache.getLine(line);
}

// The record returned may start at a later column than 0: subtract windowStart() from a line
// column before asking it anything, and add it to what it answers.
afUnicode* EditorPositionMap::lineAround(int32_t line, int32_t column) {
    return m_cache.getLineAt(line, std::max<int32_t>(0, column));
}

// Finds the nearest caret or word stop at or beyond the column in the given direction, going from
// window to window where needed. Callers pass a column already one step away from the caret, or
// the search could stop where it began. Backward, -1 means that no stop was found.
int32_t EditorPositionMap::caretStop(int32_t line, int32_t column, bool forward, bool byWord) {
    const int32_t length = m_cache.getLineLength(line);
    for (int walked = 0;; ++walked) {
        afUnicode* record = lineAround(line, column);
        if (!record)
            return forward ? length : -1;
        const int32_t start = record->windowStart();
        const int32_t end = start + record->logicalLength();
        const int32_t stop = record->findCaretStop(std::max<int32_t>(0, column - start), forward, byWord);
        if (forward) {
            // A stop equal to the window's length means none was found inside it. That is the
            // answer only at the line's end or when the walk is used up: walked counts from 0, so
            // the ninth window is the last one searched.
            if (stop < record->logicalLength() || end >= length || walked >= MAX_WINDOWS_WALKED)
                return start + stop;
            column = end; // the search goes on in the next window
            continue;
        }
        // A window's first character has no character before it in the layout, so it
        // always looks like a word's start: the window before it, where it has one, says.
        if (stop > 0 || (stop == 0 && (start == 0 || !byWord)))
            return start + stop;
        if (stop == 0) {
            afUnicode* before = lineAround(line, start - 1);
            const int32_t local = before ? start - before->windowStart() : 0;
            // The earlier window can settle the matter only if it also covers the character at
            // start. If it does not, or if it flags that character as a stop or a blank, start is
            // accepted; otherwise the word began further left and the search goes on.
            if (!before || local <= 0 || local >= before->logicalLength() || (before->attributes(local) & WORD_MASK))
                return start;
        }
        if (start == 0)
            return -1;
        if (walked >= MAX_WINDOWS_WALKED)
            return start;
        column = start - 1;
    }
}

// The flag of 1 keeps the position on the last character's row. A document with no lines gives a
// default position.
TextPosition EditorPositionMap::getEndPosition() {
    int32_t last = m_cache.getLineCount() - 1;
    if (last < 0)
        return TextPosition();
    return TextPosition(last, m_cache.getLineLength(last), 1);
}

// Columns beyond the line's end are measured as extra columns: with a length of 10 and an offset
// of 14, the layout is asked for offset 10 plus 4 extra. outRow is written only on the path at the
// end, so a caller must give it a value beforehand.
int32_t EditorPositionMap::getXAtPosition(const TextPosition& position, bool wholeLine, int32_t* outRow) {
    if (!bound())
        return 0;
    afUnicodeContext& context = m_cache.context();
    if (position.line >= m_cache.getLineCount())
        return position.offset * context.averageCharWidth();
    const int32_t line = position.line < 0 ? 0 : position.line;
    int32_t length = m_cache.getLineLength(line);
    int32_t column = std::max<int32_t>(0, position.offset);
    int32_t extra = column > length ? column - length : 0;
    int32_t offset = std::min(column, length);
    bool trailing = position.virtualFlag != 0 && offset > 0;
    // With the flag set, the character before the offset is the one that counts, and it may lie in
    // the previous window, so the lookup goes by offset - 1.
    afUnicode* record = lineAround(line, trailing ? offset - 1 : offset);
    if (!record)
        return 0;
    offset -= record->windowStart();
    if (wholeLine)
        return m_cache.windowX(line, *record) + record->getXFromOffset(offset, trailing, extra);
    int row = 0;
    // A wrapped line's rows count x from their own start.
    const bool wrapped = m_cache.context().wrapEnabled();
    int32_t x = (wrapped ? 0 : record->windowX()) + record->getRowXFromOffset(offset, trailing, extra, &row);
    if (outRow)
        *outRow = row + record->windowRow();
    return x;
}

// The reverse of getXAtPosition. The row matters only when wholeLine is false.
void EditorPositionMap::getPositionAtX(int32_t x, int32_t line, int32_t row, TextPosition& out, bool allowVirtual,
                                       bool wholeLine) {
    if (x < 0) {
        out = TextPosition(line, 0, 0);
        return;
    }
    line = std::max<int32_t>(0, line);
    if (line < m_cache.getLineCount()) {
        const bool wrappedRow = !wholeLine && m_cache.context().wrapEnabled();
        // In a wrapped line each row has its own x, so the window is found by row; otherwise x
        // alone tells which window is meant.
        afUnicode* record = wrappedRow ? m_cache.getLineForRows(line, row, row) : m_cache.getLineForX(line, x, x);
        if (!record) {
            out = TextPosition(line, 0, 0);
            return;
        }
        bool trailing = false;
        int extra = 0;
        const int local = wrappedRow ? x : x - m_cache.windowX(line, *record);
        int offset = wholeLine ? record->getOffsetFromX(local, &trailing, &extra)
                               : record->getOffsetFromRowX(row - record->windowRow(), local, &trailing, &extra);
        offset += record->windowStart();
        // If the layout reports offset 10 and 2 extra columns in a line's first window, the result
        // is column 12 with virtual space and 10 without.
        out = TextPosition(line, offset + (allowVirtual ? extra : 0), trailing ? 1 : 0);
        return;
    }
    if (allowVirtual)
        out = TextPosition(line, m_cache.context().columnFromX(x), 0);
    else
        out = getEndPosition();
}

// Pulls a position outside the text to the nearest line and column first, so a caret in virtual
// space still gets a row.
bool EditorPositionMap::getSubLineIterator(const TextPosition& position, SubLineIterator& out) {
    int32_t count = m_cache.getLineCount();
    if (count <= 0)
        return false;
    int32_t line = std::max<int32_t>(0, std::min(position.line, count - 1));
    int32_t offset = std::max<int32_t>(0, std::min(position.offset, m_cache.getLineLength(line)));
    const bool trailing = position.virtualFlag != 0 && offset > 0;
    afUnicode* record = lineAround(line, trailing ? offset - 1 : offset);
    if (!record)
        return false;
    // A line laid out a window at a time is one row unless wrapped.
    int row = m_cache.longLine(line) && !m_cache.context().wrapEnabled()
                  ? 0
                  : record->windowRow() + record->getRowFromOffset(offset - record->windowStart(), trailing);
    out = m_cache.makeIterator(line, row);
    return out.isValid();
}

// The second value of Move is true for moves along the text and to the document's ends. It is
// false for row and page moves, which aim at desiredX, and when nothing was done.
EditorPositionMap::Move EditorPositionMap::computeMove(const TextPosition& from, int code, bool allowVirtual,
                                                       int32_t desiredX, int32_t pageRows) {
    if (!bound())
        return Move{from, false};
    switch (code) {
    case CHAR_RIGHT:
        return Move{moveCharRight(from, allowVirtual), true};
    case CHAR_LEFT:
        return Move{moveCharLeft(from, allowVirtual, true), true};
    case CHAR_LEFT_IN_LINE:
        return Move{moveCharLeft(from, allowVirtual, false), true};
    case WORD_RIGHT:
        return Move{moveWordRight(from), true};
    case WORD_LEFT:
        return Move{moveWordLeft(from, true), true};
    case WORD_LEFT_IN_LINE:
        return Move{moveWordLeft(from, false), true};
    case ROW_UP:
        return Move{moveRowsUp(from, 1, desiredX, allowVirtual), false};
    case ROW_DOWN:
        return Move{moveRowsDown(from, 1, desiredX, allowVirtual), false};
    case PAGE_UP:
        // At least one row, so that a page move still moves when the view reports none.
        return Move{moveRowsUp(from, std::max<int32_t>(1, pageRows), desiredX, allowVirtual), false};
    case PAGE_DOWN:
        return Move{moveRowsDown(from, std::max<int32_t>(1, pageRows), desiredX, allowVirtual), false};
    case SMART_END:
        return Move{moveSmartEnd(from), true};
    case SMART_HOME:
        return Move{moveSmartHome(from), true};
    case DOCUMENT_START:
        return Move{TextPosition(0, 0, 0), true};
    case DOCUMENT_END:
        return Move{getEndPosition(), true};
    default:
        return Move{from, false};
    }
}

// The end-of-line cases shared by character and word moves to the right.
TextPosition EditorPositionMap::endOfLineBeyond(const TextPosition& p) {
    int32_t count = m_cache.getLineCount();
    if (p.line >= count)
        return getEndPosition();
    if (p.line < count - 1)
        return TextPosition(p.line + 1, 0, 0);
    // Nothing follows the last line, so the position comes back as it was, flag included.
    return p;
}

TextPosition EditorPositionMap::moveCharRight(const TextPosition& p, bool allowVirtual) {
    if (!bound())
        return p;
    const bool exists = p.line >= 0 && p.line < m_cache.getLineCount();
    const int32_t length = exists ? m_cache.getLineLength(p.line) : 0;
    if (exists && p.offset < length) {
        int32_t next = caretStop(p.line, std::max<int32_t>(0, p.offset) + 1, true, false);
        return TextPosition(p.line, std::min(next, length), 0);
    }
    // In virtual space the caret runs on past the line's end and does not go to the next line.
    if (allowVirtual)
        return TextPosition(p.line, p.offset + 1, 0);
    return endOfLineBeyond(p);
}

// Past the end of a line of 5 characters, offset 9 becomes 8 in virtual space. Without it the
// caret is first pulled back to 5, and the search starts from column 4.
TextPosition EditorPositionMap::moveCharLeft(const TextPosition& p, bool allowVirtual, bool mayLeaveLine) {
    if (!bound())
        return p;
    const bool exists = p.line >= 0 && p.line < m_cache.getLineCount();
    int32_t length = exists ? m_cache.getLineLength(p.line) : 0;
    if (p.offset > 0) {
        if (allowVirtual && p.offset > length)
            return TextPosition(p.line, p.offset - 1, 0);
        int32_t column = std::min(p.offset, length);
        if (!exists || column == 0)
            return TextPosition(p.line, 0, 0);
        int32_t stop = caretStop(p.line, column - 1, false, false);
        return TextPosition(p.line, std::max<int32_t>(0, stop), 0);
    }
    if (p.line > 0 && mayLeaveLine) {
        if (p.line - 1 < m_cache.getLineCount())
            return TextPosition(p.line - 1, m_cache.getLineLength(p.line - 1), 1);
        // Here even the line above lies beyond the last one: virtual space climbs one line at a
        // time, anything else returns to the text's end.
        return allowVirtual ? TextPosition(p.line - 1, 0, 0) : getEndPosition();
    }
    return p;
}

TextPosition EditorPositionMap::moveWordRight(const TextPosition& p) {
    if (!bound())
        return p;
    const bool exists = p.line >= 0 && p.line < m_cache.getLineCount();
    const int32_t length = exists ? m_cache.getLineLength(p.line) : 0;
    if (exists && p.offset < length) {
        int32_t next = caretStop(p.line, std::max<int32_t>(0, p.offset) + 1, true, true);
        return TextPosition(p.line, std::min(next, length), 0);
    }
    return endOfLineBeyond(p);
}

// Has no virtual space: a column past the line's end counts as the end.
TextPosition EditorPositionMap::moveWordLeft(const TextPosition& p, bool mayLeaveLine) {
    if (!bound())
        return p;
    const bool exists = p.line >= 0 && p.line < m_cache.getLineCount();
    if (p.offset > 0) {
        int32_t column = std::min(p.offset, exists ? m_cache.getLineLength(p.line) : 0);
        if (!exists || column == 0)
            return TextPosition(p.line, 0, 0);
        int32_t stop = caretStop(p.line, column - 1, false, true);
        return TextPosition(p.line, std::max<int32_t>(0, stop), 0);
    }
    if (p.line > 0 && mayLeaveLine) {
        if (p.line >= m_cache.getLineCount())
            return getEndPosition();
        return TextPosition(p.line - 1, m_cache.getLineLength(p.line - 1), 1);
    }
    return p;
}

// False means only that the rows ran out, and the caller decides where the caret goes. A missing
// iterator is answered with the document's start and true, so that callers take it as the target.
bool EditorPositionMap::placeRows(const TextPosition& p, int32_t rows, int32_t desiredX, bool allowVirtual,
                                  TextPosition& target) {
    SubLineIterator it;
    if (!getSubLineIterator(p, it)) {
        logNoIterator();
        target = TextPosition(0, 0, 0);
        return true;
    }
    it.advance(rows);
    if (!it.isValid())
        return false;
    // The wanted x is used rather than the column, so a caret passing through a short row can
    // return to its old place in a longer one.
    getPositionAtX(desiredX, it.line, it.clampedSubLine(), target, allowVirtual, false);
    return true;
}

TextPosition EditorPositionMap::moveRowsUp(const TextPosition& p, int32_t rows, int32_t desiredX, bool allowVirtual) {
    if (!bound())
        return p;
    TextPosition target;
    // Moving above the first row ends at the document's start.
    return placeRows(p, -rows, desiredX, allowVirtual, target) ? target : TextPosition(0, 0, 0);
}

TextPosition EditorPositionMap::moveRowsDown(const TextPosition& p, int32_t rows, int32_t desiredX, bool allowVirtual) {
    if (!bound())
        return p;
    TextPosition target;
    if (placeRows(p, rows, desiredX, allowVirtual, target))
        return target;
    // Below the last row a caret inside the text goes to the document's end, while one in virtual
    // space or past the last line stays where it is.
    if (p.line >= 0 && p.line < m_cache.getLineCount() && p.offset <= m_cache.getLineLength(p.line))
        return getEndPosition();
    return p;
}

// Each use goes on to the next of three stops: the row's end, the end of the text before trailing
// blanks, and the line's end. In an unwrapped line of 10 characters with blanks from 7, offset 3
// goes to 7, 7 to 10, and 10 back to 7.
TextPosition EditorPositionMap::moveSmartEnd(const TextPosition& p) {
    afUnicode* record = bound() && p.line >= 0 ? lineAt(p.line) : nullptr;
    if (!record)
        return p;
    int32_t length = m_cache.getLineLength(p.line);
    bool soft = false;
    int32_t rowEnd = length;
    int32_t trimmed = 0;
    if (LongLineIndex* index = m_cache.longLine(p.line)) {
        // The blanks at its end may reach back over many windows. Not wrapped it is one
        // row, which ends softly as a line laid out whole does.
        trimmed = index->trailingBlanksStart();
        soft = true;
    } else {
        trimmed = record->trailingWhitespaceStart();
    }
    if (p.offset == length)
        return TextPosition(p.line, trimmed, 0);
    int32_t offset = std::max<int32_t>(0, std::min(p.offset, length));
    if (!m_cache.longLine(p.line) || m_cache.context().wrapEnabled()) {
        const bool trailing = p.virtualFlag != 0 && offset > 0;
        afUnicode* around = lineAround(p.line, trailing ? offset - 1 : offset);
        if (!around)
            return p;
        int row = around->getRowFromOffset(offset - around->windowStart(), trailing);
        rowEnd = around->windowStart() + around->getRowEnd(row, &soft);
    }
    int32_t low = std::min(rowEnd, trimmed);
    int32_t high = std::max(rowEnd, trimmed);
    if (rowEnd == trimmed)
        low = rowEnd;
    // In a wrapped line of 40 characters with blanks from 38 and a row ending at 20, offset 5 goes
    // to 20 and 20 goes on to 38.
    int32_t target = p.offset < low ? low : (p.offset < high ? high : length);
    // At a soft row end the same offset is also the start of the next row; the flag keeps the
    // caret on the row it was on.
    return TextPosition(p.line, target, target == rowEnd && soft ? 1 : 0);
}

// Switches between the first character that is not blank and column 0. With 4 leading blanks,
// offset 10 goes to 4, 4 to 0, and 0 to 4 again. From a later wrapped row the row's own start
// comes first: with a row starting at 20, offset 25 goes to 20, then 4, then 0.
TextPosition EditorPositionMap::moveSmartHome(const TextPosition& p) {
    afUnicode* record = bound() && p.line >= 0 ? lineAt(p.line) : nullptr;
    if (!record)
        return p;
    LongLineIndex* index = m_cache.longLine(p.line);
    int32_t blanks = index ? index->leadingBlanks() : record->leadingWhitespaceEnd();
    if (p.offset == 0)
        return TextPosition(p.line, blanks, 0);
    int32_t offset = std::min(p.offset, m_cache.getLineLength(p.line));
    const bool trailing = p.virtualFlag != 0 && offset > 0;
    // A long line that is not wrapped has a single row, so no window is needed to find it.
    afUnicode* around =
        index && !m_cache.context().wrapEnabled() ? nullptr : lineAround(p.line, trailing ? offset - 1 : offset);
    const int local = around ? around->getRowFromOffset(offset - around->windowStart(), trailing) : 0;
    const int row = around ? around->windowRow() + local : 0;
    if (row > 0) {
        int32_t start = around->windowStart() + around->getRowStart(local);
        if (start < p.offset)
            return TextPosition(p.line, start, 0);
        // Leading blanks can fill whole rows; the caret then goes to column 0, as the end of the
        // blanks would not lie to its left.
        return TextPosition(p.line, blanks >= p.offset ? 0 : blanks, 0);
    }
    return TextPosition(p.line, p.offset == blanks ? 0 : blanks, 0);
}

// In "foo bar", offset 0 gives 3, where the blank is flagged. From the blank itself the scan
// starts at 4, and a word stop on the b ends it there.
TextPosition EditorPositionMap::wordEnd(const TextPosition& p) {
    if (!bound())
        return p;
    if (p.line >= m_cache.getLineCount())
        return getEndPosition();
    const int32_t line = std::max<int32_t>(0, p.line);
    int32_t length = m_cache.getLineLength(line);
    if (p.offset >= length)
        return TextPosition(line == p.line ? p.line : line, length, 0);
    // The character under the position belongs to the word even when it starts one.
    int32_t end = std::max<int32_t>(0, p.offset) + 1;
    for (int walked = 0; end < length; ++walked) {
        afUnicode* record = lineAround(line, end);
        if (!record)
            return p;
        const int32_t start = record->windowStart();
        const int32_t windowEnd = start + record->logicalLength();
        while (end < windowEnd && !(record->attributes(end - start) & WORD_MASK))
            ++end;
        // Stops at a flagged character or, in a very long word, at a window's edge once the walk
        // is used up.
        if (end < windowEnd || walked >= MAX_WINDOWS_WALKED)
            break;
    }
    return TextPosition(p.line, end, 0);
}

// Differs from wordEnd only on a blank, which is its own end: offset 3 in "foo bar" stays 3
// instead of becoming 4.
TextPosition EditorPositionMap::wordEndBeforeBlank(const TextPosition& p) {
    if (!bound() || p.line < 0 || p.line >= m_cache.getLineCount())
        return wordEnd(p);
    afUnicode* record = lineAround(p.line, p.offset);
    // An offset outside the window, such as one past the line's end, is left to wordEnd.
    const int32_t local = record ? p.offset - record->windowStart() : -1;
    if (record && local >= 0 && local < record->logicalLength() && (record->attributes(local) & afUnicode::WHITE_SPACE))
        return TextPosition(p.line, p.offset, 0);
    return wordEnd(p);
}

void EditorPositionMap::selectWordAt(const TextPosition& p, TextPosition& start, TextPosition& end) {
    // The end has to come first, since the start is searched back from it. At offset 4 of "foo
    // bar" the end is 7 and the start 4; a search back from 4 itself would reach the word before.
    end = wordEnd(p);
    start = moveWordLeft(end, true);
}

} // namespace corvel
