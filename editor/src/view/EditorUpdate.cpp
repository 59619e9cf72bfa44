// Update brackets: changes of view state inside one outermost bracket are coalesced into
// one repaint of a line range, or of the whole client area, when it closes.
#include "corvel/editor/Editor.h"

#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>

namespace corvel {

// --- Update brackets ---------------------------------------------------------------------

void Editor::beginUpdate() {
    if (m_depth == 0) {
        if (m_caret)
            m_caret->clearFlags();
        m_scrollBarsDirty = false;
        m_relayoutPending = false;
        m_fullRepaint = false;
        m_linesPending = false;
        m_pullBackScroll = false;
        m_pendingFirst = 0;
        m_pendingLast = 0;
    }
    ++m_depth;
}

void Editor::endUpdate() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1 && m_controller) {
        m_caret->update();
        flushRepaint();
    }
    --m_depth;
}

void Editor::invalidateLines(int32_t first, int32_t last, bool textChanged, int32_t relayout) {
    if (!m_controller)
        return;
    if (textChanged || relayout) {
        // One line whose row count stays leaves the rows below it where they are.
        const bool oneLine = first >= 0 && first == last;
        const int32_t rowsBefore = oneLine ? m_cache->knownSubLineCount(first) : 0;
        if (first < 0 && last < 0)
            m_cache->invalidateAll();
        else if (first < 0)
            m_cache->invalidateUpTo(last);
        else if (last < 0)
            m_cache->invalidateFrom(first);
        else
            m_cache->invalidateRange(first, last);
        updatePageSize(true);
        const bool rowsKept =
            oneLine && rowsBefore > 0 && first < m_lineCount && m_cache->getLineEntry(first).subLineCount == rowsBefore;
        if (m_context->wrapEnabled() && !rowsKept)
            last = -1;
        if (relayout)
            m_relayoutPending = true;
    }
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

void Editor::flushRepaint() {
    if (m_scrollBarsDirty)
        updateScrollBars();
    if (!m_hwnd)
        return;
    if (m_fullRepaint || m_relayoutPending) {
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return;
    }
    if (m_linesPending)
        invalidatePendingLines();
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
    InvalidateRect(m_hwnd, &area, FALSE);
}

} // namespace corvel
