// Caret moves and the mapping between document positions, rows and client points.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"

#include <algorithm>

namespace corvel {

// --- Caret moves ---------------------------------------------------------------------------

EditorPositionMap::Move Editor::computeMove(const TextPosition& from, int code, bool allowVirtual, int32_t desiredX) {
    // A view shorter than one line has no full rows; the page passed on is still one row.
    return m_positions->computeMove(from, code, allowVirtual, desiredX, std::max(1, m_rows));
}

void Editor::moveCaret(uint32_t kind, int code, uint32_t options) {
    if (!m_controller)
        return;
    ReadScopeGuard read(m_controller);
    Selection* selection = m_controller->beginChangeBatch();
    const bool allowVirtual = selection->getBehaviorId() == Selection::ID_RECTANGLE ||
                              selection->getVirtualMode() != 0 || (options & SELECT_VIRTUAL) != 0;
    EditorPositionMap::Move move = computeMove(selection->getCaret(), code, allowVirtual, m_caret->getDesiredX());
    // The computed move alone decides whether the desired x is reset, so the caller's own flag is
    // dropped first.
    uint32_t selectOptions = options & ~SELECT_RESET_X;
    if (move.resetsDesiredX)
        selectOptions |= SELECT_RESET_X;
    if (allowVirtual)
        selectOptions |= SELECT_VIRTUAL;
    selectTo(move.target, selectOptions, kind);
    m_controller->endChangeBatch();
}

void Editor::selectTo(const TextPosition& caret, uint32_t options, uint32_t kind) {
    if (!m_controller)
        return;
    beginUpdate();
    Selection* selection = m_controller->getSelection();
    // Starting over collapses the selection onto the caret; other kinds keep the anchor and move
    // only the caret end.
    const TextPosition anchor = kind == Selection::ID_START_OVER ? caret : selection->getAnchor();
    selection->select(anchor, caret, options, kind);
    endUpdate();
}

// --- Positions ---------------------------------------------------------------------------------

int32_t Editor::getXAtPosition(const TextPosition& position) {
    if (!m_controller)
        return 0;
    ReadScopeGuard read(m_controller);
    return m_positions->getXAtPosition(position, true, nullptr);
}

TextPosition Editor::getPositionAtX(int32_t x, int32_t line) {
    TextPosition out(line, 0);
    if (!m_controller)
        return out;
    ReadScopeGuard read(m_controller);
    m_positions->getPositionAtX(x, line, 0, out, true, true);
    return out;
}

// Opens no read scope itself, unlike the overload above. Without a controller outRow is left
// unwritten, so callers set it beforehand.
int32_t Editor::getXAtPosition(const TextPosition& position, bool wholeLine, int32_t* outRow) {
    if (!m_controller)
        return 0;
    return m_positions->getXAtPosition(position, wholeLine, outRow);
}

void Editor::getPositionAtX(int32_t x, int32_t line, int32_t row, TextPosition& out, bool allowVirtual,
                            bool wholeLine) {
    if (!m_controller) {
        out = TextPosition(std::max(0, line), 0);
        return;
    }
    m_positions->getPositionAtX(x, line, row, out, allowVirtual, wholeLine);
}

SubLineIterator Editor::rowAt(int y) {
    const int height = getLineHeight();
    // Rounds down for points above the view, where plain division would round towards the top row:
    // with a height of 16, y = -1 and y = -16 both give row -1, and y = -17 gives -2.
    int rows = y >= 0 ? y / height : -((height - 1 - y) / height);
    SubLineIterator row = m_top.advanced(rows);
    row.normalise();
    return row;
}

bool Editor::pointToPosition(int x, int y, TextPosition& out, bool allowVirtual) {
    if (!m_controller)
        return false;
    // The inverse of the sum in positionToPoint: m_hscroll counts columns of one space's width, so
    // it is turned into pixels first. Points over the gutter can give a negative x.
    const int textX = x + getSpaceWidth() * m_hscroll - m_leftPadding - m_gutterWidth;
    SubLineIterator row = rowAt(y);
    getPositionAtX(textX, row.line, row.clampedSubLine(), out, allowVirtual, false);
    return true;
}

// The result tells whether the point lies in the client area; with a controller, out is filled
// either way. For rows off the page its y is only a marker from rowTop, not a distance to scroll
// by.
bool Editor::positionToPoint(const TextPosition& position, POINT& out) {
    out = POINT{0, 0};
    if (!m_controller)
        return false;
    int32_t row = 0;
    // This call also fills in the row that rowTop needs next, so x has to be worked out before y.
    out.x = m_positions->getXAtPosition(position, false, &row) + m_leftPadding + m_gutterWidth -
            getSpaceWidth() * m_hscroll;
    out.y = rowTop(position.line, row);
    // Wrapped rows that fit the view never scroll sideways: after a full row, or blanks
    // hanging past it, the caret stands on the edge's last pixels.
    if (out.x >= clientWidth() - m_caret->getWidth() && rowsFitView())
        out.x = clientWidth() - std::max(1, m_caret->getWidth());
    return out.x >= 0 && out.x < clientWidth() && out.y >= 0 && out.y < clientHeight();
}

int Editor::rowTop(int32_t line, int32_t subLine) {
    const int height = getLineHeight();
    SubLineIterator row = m_cache->makeIterator(line, subLine);
    if (row < m_top)
        return -1;
    // m_bottom is the last row that fits whole, so a row partly shown beneath it counts as off the
    // page too. With a client height of 100 and rows of 16, six fit and the answer is 112, past
    // the client's bottom.
    if (m_bottom < row)
        return (m_rows + 1) * height;
    // Rows are counted only once the row is known to lie between m_top and m_bottom, which keeps
    // the distance within a page.
    return height * m_cache->distance(m_top, row);
}

} // namespace corvel
