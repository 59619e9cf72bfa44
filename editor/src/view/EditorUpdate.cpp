// Update brackets: changes of view state inside one outermost bracket are coalesced into
// one repaint of a line range, or of the whole client area, when it closes.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"

#include "corvel/config/Timer.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>
#include <cstdlib>

namespace corvel {

namespace {

const int32_t MIN_LINES_TO_SHIFT = 4;

} // namespace

// --- Update brackets ---------------------------------------------------------------------

void Editor::beginUpdate() {
    if (m_depth == 0) {
        m_clientKnown = false;
        if (m_caret)
            m_caret->clearFlags();
        m_scrollBarsDirty = false;
        m_relayoutPending = false;
        m_fullRepaint = false;
        m_linesPending = false;
        m_rowsPending = false;
        m_belowTextPending = false;
        m_pullBackScroll = false;
        m_textChanged = false;
        m_followedCaret = false;
        m_caretMoved = false;
        m_followCaretPending = false;
        m_shiftColumns = 0;
        m_shiftRows = 0;
        m_pendingFirst = 0;
        m_pendingLast = 0;
    }
    ++m_depth;
}

void Editor::endUpdate() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1)
        m_clientKnown = false;
    if (m_depth == 1 && m_controller) {
        if (m_followCaretPending) {
            m_followCaretPending = false;
            scrollToCaret();
        }
        if (m_topAnchorLine >= 0)
            restoreTopAnchor();
        if (m_rowsToCompare >= 0)
            compareRows();
        if (m_rowsMovedLine >= 0) {
            // The rows after the line are elsewhere now, and the scroll bar's range changed.
            const int32_t line = m_rowsMovedLine;
            m_rowsMovedLine = -1;
            updatePageSize(true);
            // Rows are counted from their line's start: only a line that ends on screen moves
            // rows the view shows. A long line's own rows are compared with what they showed.
            if (line <= m_bottom.line && !endsBelowView(line) && !invalidateMovedRows(line, 0))
                invalidateLines(line, -1, false, 0);
        }
        // Before the caret is placed: scrolling a window moves a caret inside what it scrolls.
        shiftPixels();
        m_caret->update();
        const SubLineIterator top = m_top;
        const int32_t column = m_hscroll;
        const int32_t left = m_leftPadding + m_gutterWidth;
        flushRepaint();
        // A scroll bar shown or hidden there resized the client, and the page that came back
        // may have moved the text under the caret (pulled back at the end of the text).
        if (m_top != top || m_hscroll != column || m_leftPadding + m_gutterWidth != left)
            m_caret->update();
        if (!m_settle.isRunning() && m_cache->rowsPending())
            m_settle.start();
    }
    --m_depth;
    if (m_depth == 0)
        m_clientKnown = false;
}

void Editor::invalidateLines(int32_t first, int32_t last, bool textChanged, int32_t relayout) {
    invalidateSpan(first, last, textChanged, relayout, false);
}

void Editor::invalidateStyledColumns(int32_t line, int32_t first, int32_t end) {
    if (!m_controller || first >= end)
        return;
    // Typing near the start of a long highlighted line has its parse (the first units of the
    // line) confirm the styles the edit moved, all but where the parse stops, far to the
    // right of the view: painting the line again for that was most of a keystroke.
    invalidateSpan(line, line, true, 0, false, !pastView(line, first));
}

bool Editor::pastView(int32_t line, int32_t column) {
    if (m_context->wrapEnabled() || !m_cache->isLongLine(line))
        return false;
    const int32_t x = m_cache->longLineXBefore(line, column);
    // A glyph may reach into the cell before its own (italics); the background of a row is
    // painted a little past the text's right edge.
    const int32_t shown =
        getSpaceWidth() * m_hscroll + std::max(0, clientWidth() - m_gutterWidth - m_leftPadding) + 2 * getLineHeight();
    return x >= 0 && x > shown;
}

void Editor::invalidateSpan(int32_t first, int32_t last, bool textChanged, int32_t relayout, bool rowsOnly,
                            bool repaint) {
    if (!m_controller)
        return;
    if (textChanged)
        m_textChanged = true;
    const bool oneLine = first >= 0 && first == last;
    if (textChanged || relayout) {
        const int32_t rowsBefore = oneLine ? m_cache->knownSubLineCount(first) : 0;
        if (first < 0 && last < 0 && rowsOnly)
            m_cache->invalidateRows();
        else if (first < 0 && last < 0)
            m_cache->invalidateAll();
        else if (first < 0)
            m_cache->invalidateUpTo(last);
        else if (last < 0)
            m_cache->invalidateFrom(first);
        else
            m_cache->invalidateRange(first, last);
        // Inside an update a wrapped long line's rows (and the page they leave in view) are
        // looked at once it ends: edits one after another in the line (a replace of every
        // match, its undo) would each wrap its rows again from the edit down to the screen,
        // for the next edit to move them again.
        if (oneLine && !relayout && m_depth > 0 && m_context->wrapEnabled() && first < m_lineCount &&
            m_cache->isLongLine(first) && (rowsBefore > 0 || m_rowsToCompare == first)) {
            // Lines added or taken away before the update ends repaint from where they changed
            // down, the line's new place with them.
            if (m_rowsToCompare != first) {
                compareRows();
                m_rowsToCompare = first;
                m_rowsBeforeEdits = rowsBefore;
            }
            return;
        }
        updatePageSize(true);
        const bool rowsKept = oneLine && rowsStay(first, rowsBefore);
        if (rowsKept && !relayout && m_context->wrapEnabled() && invalidateChangedRows(first))
            return;
        if (oneLine && !rowsKept && !relayout && invalidateMovedRows(first, rowsBefore))
            return;
        if (m_context->wrapEnabled() && !rowsKept)
            last = -1;
        if (relayout)
            m_relayoutPending = true;
    }
    if (repaint)
        repaintLines(first, last);
}

bool Editor::rowsStay(int32_t line, int32_t rowsBefore) {
    // A line whose row count stays leaves the rows below it where they are, and so does a
    // wrapped long line that goes on below the view, whatever its rows: what its rows on
    // screen show is compared with what they showed.
    return rowsBefore > 0 && line < m_lineCount &&
           (m_cache->getLineEntry(line).subLineCount == rowsBefore ||
            (m_context->wrapEnabled() && m_cache->longLine(line) && endsBelowView(line)));
}

bool Editor::invalidateMovedRows(int32_t line, int32_t rowsBefore) {
    // Typing at the end of a long wrapped line moves a word to a new row now and then: the
    // rows above it show what they showed, and only the lines below move.
    if (!m_context->wrapEnabled() || line >= m_lineCount)
        return false;
    const bool grew = rowsBefore > 0 && m_cache->getLineEntry(line).subLineCount > rowsBefore;
    if (!invalidateChangedRows(line))
        return false;
    if (line + 1 < m_lineCount)
        repaintLines(line + 1, -1);
    else if (!grew)
        m_belowTextPending = true; // the rows a last line lost, past its end now
    return true;
}

void Editor::compareRows() {
    const int32_t line = m_rowsToCompare;
    m_rowsToCompare = -1;
    if (line < 0)
        return;
    updatePageSize(true);
    if (line >= m_lineCount)
        return;
    const bool rowsKept = rowsStay(line, m_rowsBeforeEdits);
    if (rowsKept && m_context->wrapEnabled() && invalidateChangedRows(line))
        return;
    if (!rowsKept && invalidateMovedRows(line, m_rowsBeforeEdits))
        return;
    repaintLines(line, m_context->wrapEnabled() && !rowsKept ? -1 : line);
}

void Editor::repaintLines(int32_t first, int32_t last) {
    // The lines are painted again whole: what their rows showed is found again then.
    if (m_markedLine >= 0 && (first < 0 || m_markedLine >= first) && (last < 0 || m_markedLine <= last))
        m_markedLine = -1;
    const bool coversPage = (first <= m_top.line) && (last < 0 || last >= m_bottom.line);
    if (coversPage) {
        m_fullRepaint = true;
        return;
    }
    if (m_fullRepaint)
        return;
    if (!m_linesPending) {
        m_pendingFirst = std::max(0, first);
        m_pendingLast = last;
    } else {
        m_pendingFirst = std::max(0, std::min(m_pendingFirst, first));
        m_pendingLast = (last < 0 || m_pendingLast < 0) ? -1 : std::max(m_pendingLast, last);
    }
    m_linesPending = true;
}

void Editor::invalidateRows() {
    invalidateSpan(-1, -1, false, 1, true);
}

void Editor::shiftPixels() {
    const int32_t columns = m_shiftColumns;
    const int32_t rows = m_shiftRows;
    m_shiftColumns = 0;
    m_shiftRows = 0;
    if ((columns == 0 && rows == 0) || !m_hwnd || m_fullRepaint || m_relayoutPending)
        return;
    // A view scrolled both ways at once is painted whole.
    if (columns != 0 && rows != 0) {
        m_fullRepaint = true;
        return;
    }
    // A bar that comes or goes resizes the client: then everything is painted again.
    RECT before;
    GetClientRect(m_hwnd, &before);
    if (m_scrollBarsDirty)
        updateScrollBars();
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int dx = -columns * getSpaceWidth();
    const int dy = -rows * getLineHeight();
    // Up or down the gutter moves with its rows; sideways only the text.
    const RECT text{rows != 0 ? 0 : m_gutterWidth + m_leftPadding, 0, client.right, client.bottom};
    if (!EqualRect(&before, &client) || m_fullRepaint || m_relayoutPending || text.right - text.left <= std::abs(dx) ||
        text.bottom <= std::abs(dy)) {
        m_fullRepaint = true;
        return;
    }
    // Moving the pixels costs about as much as painting a few rows of text again (most of a
    // millisecond under Wine): a view that shows only a few lines paints their rows again.
    // The rows past the text's end show nothing that moves sideways, and are left as they are
    // (copying each again cost more than the text's row, at every key typed at the end of a
    // long line).
    const int32_t linesShown = std::min(m_bottom.line, m_lineCount - 1) - m_top.line + 1;
    if (columns != 0 && linesShown < MIN_LINES_TO_SHIFT) {
        const RECT lines{0, 0, client.right, std::max(0, linesShown) * getLineHeight()};
        invalidateClient(&lines);
        return;
    }
    // What waits to be painted moves with the pixels it stands for (the window system may
    // do so too; twice does no harm).
    HRGN waiting = CreateRectRgn(0, 0, 0, 0);
    const bool someWaits = waiting && GetUpdateRgn(m_hwnd, waiting, FALSE) > NULLREGION;
    m_paintAwaited = true;
    ScrollWindowEx(m_hwnd, dx, dy, &text, &text, nullptr, nullptr, SW_INVALIDATE);
    if (someWaits) {
        OffsetRgn(waiting, dx, dy);
        HRGN area = CreateRectRgnIndirect(&text);
        CombineRgn(waiting, waiting, area, RGN_AND);
        InvalidateRgn(m_hwnd, waiting, FALSE);
        DeleteObject(area);
    }
    if (waiting)
        DeleteObject(waiting);
}

void Editor::flushRepaint() {
    if (m_scrollBarsDirty)
        updateScrollBars();
    if (!m_hwnd)
        return;
    if (m_fullRepaint || m_relayoutPending) {
        invalidateClient(nullptr);
        return;
    }
    if (m_linesPending)
        invalidatePendingLines();
    if (m_rowsPending)
        invalidatePendingRows();
    if (m_belowTextPending)
        invalidateBelowText();
}

bool Editor::invalidateChangedRows(int32_t line) {
    if (line != m_markedLine || line < m_top.line || line > m_bottom.line || !m_cache->longLine(line))
        return false;
    // The rows on screen, and the one the client's foot cuts.
    const int32_t first = line == m_top.line ? m_top.subLine : 0;
    const int32_t last = line == m_bottom.line ? m_bottom.subLine + 1 : m_cache->getSubLineCount(line, true) - 1;
    if (!m_cache->rowSignatures(line, first, last, m_rowScratch))
        return false;
    int32_t changedFirst = -1;
    int32_t changedLast = -1;
    for (int32_t row = first; row < first + static_cast<int32_t>(m_rowScratch.size()); ++row) {
        const int32_t at = row - m_markedFirstRow;
        const uint64_t mark = at >= 0 && at < static_cast<int32_t>(m_rowMarks.size()) ? m_rowMarks[at] : 0;
        if (mark == 0 || mark != m_rowScratch[row - first]) {
            changedFirst = changedFirst < 0 ? row : changedFirst;
            changedLast = row;
        }
    }
    if (changedFirst >= 0)
        addPendingRows(line, changedFirst, changedLast);
    return true;
}

bool Editor::invalidateRowsAround(const TextPosition& first, const TextPosition& second) {
    const int32_t line = first.line;
    if (second.line != line || line != m_markedLine || !m_context->wrapEnabled())
        return false;
    const int32_t low = std::min(first.offset, second.offset);
    int32_t from = m_cache->longLineRowAt(line, low);
    const int32_t to = m_cache->longLineRowAt(line, std::max(first.offset, second.offset));
    if (from < 0 || to < 0)
        return false;
    // A place at a row's start may be drawn at the end of the row before; one inside a row
    // is not, and a key typed there paints its own row alone.
    if (from > 0 && m_cache->knownRowStart(line, from) == low)
        --from;
    addPendingRows(line, from, to);
    return true;
}

bool Editor::endsBelowView(int32_t line) {
    // The row after the bottom one may be partly shown.
    const SubLineIterator last = m_cache->makeIterator(line, m_cache->getSubLineCount(line, true) - 1);
    return m_bottom.advanced(1) < last;
}

void Editor::onRowsMoved(void* self, int32_t line) {
    // Told from inside the line cache: what follows is done once the update ends, or by the
    // settling timer when no update is open (a paint).
    Editor* editor = static_cast<Editor*>(self);
    editor->m_rowsMovedLine = editor->m_rowsMovedLine < 0 ? line : std::min(editor->m_rowsMovedLine, line);
    if (editor->m_depth == 0 && !editor->m_settle.isRunning())
        editor->m_settle.start();
}

bool Editor::onSettleTimer(afTimer*) {
    if (!m_controller || !m_cache)
        return false;
    ReadScopeGuard read(m_controller);
    beginUpdate();
    // Each slice ends in an update of the scroll bars and the view, which under Wine costs
    // more than settling a few thousand rows: while the user is idle a slice settles for a
    // part of a frame, and while keys or the mouse come, a step at a time, as a key that
    // comes during a slice waits for it. A step takes as many units as the steps before
    // settled in a slice's time: 65,536 units of JSON settle in a millisecond, of Arabic prose
    // (every word a stretch laid out) in 20.
    const bool quiet = GetTickCount() - m_lastInputTick >= SETTLE_QUIET_MS;
    const int64_t start = timerNowMicroseconds();
    bool more = false;
    int64_t stepStart = start;
    for (;;) {
        more = m_cache->settleSome(m_settleUnits);
        const int64_t now = timerNowMicroseconds();
        const int64_t paced = m_settleUnits * SETTLE_SLICE_US / std::max<int64_t>(1, now - stepStart);
        m_settleUnits = static_cast<int32_t>(
            std::max<int64_t>(SETTLE_LEAST_UNITS, std::min<int64_t>({paced, m_settleUnits * 4, SETTLE_UNITS})));
        stepStart = now;
        if (!more || !quiet || now - start >= SETTLE_SLICE_US)
            break;
    }
    endUpdate();
    return more || m_rowsMovedLine >= 0;
}

void Editor::addPendingRows(int32_t line, int32_t first, int32_t last) {
    if (m_rowsPending && line != m_pendingRowLine) {
        m_fullRepaint = true;
        return;
    }
    if (!m_rowsPending) {
        m_rowsPending = true;
        m_pendingRowLine = line;
        m_pendingRowFirst = first;
        m_pendingRowLast = last;
        return;
    }
    m_pendingRowFirst = std::min(m_pendingRowFirst, first);
    m_pendingRowLast = std::max(m_pendingRowLast, last);
}

void Editor::invalidateClient(const RECT* area) {
    m_paintAwaited = true;
    InvalidateRect(m_hwnd, area, FALSE);
}

void Editor::invalidatePendingRows() {
    const SubLineIterator first = m_cache->makeIterator(m_pendingRowLine, m_pendingRowFirst);
    const SubLineIterator last = m_cache->makeIterator(m_pendingRowLine, m_pendingRowLast);
    if (last < m_top || m_bottom.advanced(1) < first)
        return;
    const int height = getLineHeight();
    const int top = first < m_top ? 0 : rowTop(m_pendingRowLine, m_pendingRowFirst);
    const int bottom = m_bottom < last ? clientHeight() : rowTop(m_pendingRowLine, m_pendingRowLast) + height;
    RECT area{0, top, clientWidth(), bottom};
    invalidateClient(&area);
}

void Editor::invalidateBelowText() {
    const int32_t line = m_lineCount - 1;
    const int32_t row = m_cache->getSubLineCount(line, true) - 1;
    const SubLineIterator end = m_cache->makeIterator(line, row);
    if (m_bottom < end)
        return;
    const int top = end < m_top ? 0 : rowTop(line, row) + getLineHeight();
    RECT area{0, top, clientWidth(), clientHeight()};
    invalidateClient(&area);
}

void Editor::markPaintedRows(int32_t line, int32_t first, int32_t last, const afUnicode* layout) {
    // What the layout showed: the worker may have stored a parse since it was read, which
    // the source already answers with and a report will ask to repaint.
    if (!m_cache->rowSignatures(line, first, last, m_rowScratch, layout) || m_rowScratch.empty()) {
        if (line == m_markedLine)
            m_markedLine = -1;
        return;
    }
    last = first + static_cast<int32_t>(m_rowScratch.size()) - 1;
    // Marks apart from these (the view scrolled far) are dropped rather than joined to them.
    const int32_t known = m_markedFirstRow + static_cast<int32_t>(m_rowMarks.size()) - 1;
    if (line != m_markedLine || first > known + 1 || last + 1 < m_markedFirstRow) {
        m_markedLine = line;
        m_markedFirstRow = first;
        m_rowMarks.clear();
    }
    // The marks cover the rows known so far and these, the rows between them not known.
    const int32_t markedLast = m_markedFirstRow + static_cast<int32_t>(m_rowMarks.size()) - 1;
    const int32_t newFirst = m_rowMarks.empty() ? first : std::min(first, m_markedFirstRow);
    const int32_t newLast = m_rowMarks.empty() ? last : std::max(last, markedLast);
    if (newFirst < m_markedFirstRow)
        m_rowMarks.insert(m_rowMarks.begin(), static_cast<size_t>(m_markedFirstRow - newFirst), 0);
    m_markedFirstRow = newFirst;
    m_rowMarks.resize(static_cast<size_t>(newLast - newFirst + 1), 0);
    std::copy(m_rowScratch.begin(), m_rowScratch.end(), m_rowMarks.begin() + (first - m_markedFirstRow));
}

void Editor::invalidatePendingLines() {
    const int32_t first = m_pendingFirst;
    const int32_t last = m_pendingLast;
    if (first > m_bottom.line || (last >= 0 && last < m_top.line))
        return;
    const int height = getLineHeight();
    const int top = first < 0 ? 0 : std::max(0, rowTop(first, 0));
    int bottom = clientHeight();
    if (last >= 0 && last <= m_bottom.line) {
        SubLineIterator from = m_cache->makeIterator(first, 0);
        SubLineIterator to = m_cache->makeIterator(last, m_cache->getSubLineCount(last, true) - 1);
        int firstTop = rowTop(first, 0);
        bottom = firstTop + (m_cache->distance(from, to) + 1) * height;
    }
    RECT area{0, top, clientWidth(), bottom};
    invalidateClient(&area);
}

} // namespace corvel
