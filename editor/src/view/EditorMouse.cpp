// The mouse: clicks, drag gestures with auto-scroll, the wheel, the marker hint over the
// gutter and the caret pop-up that clicks hide.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afSystem.h"
#include "corvel/widgets/Hint.h"

#include <algorithm>

namespace corvel {

namespace {

// Modifier bits of an event in key-code form (afKey::CTRL ...).
int keyModifiers(const afEvent* event) {
    return event->getModifiers() << 8;
}

} // namespace

// Events carry screen coordinates. Without a window there is nothing to convert against and the
// point is returned unchanged.
POINT Editor::clientPoint(const afEvent* event) const {
    POINT point{event->x, event->y};
    if (m_hwnd)
        ScreenToClient(m_hwnd, &point);
    return point;
}

// --- Mouse ------------------------------------------------------------------------------------

int Editor::hitTestText(int x, int y) {
    // x = 0 is the gutter's too.
    if (x >= 0 && x < m_gutterWidth + m_leftPadding)
        return 2;
    TextPosition position;
    if (!pointToPosition(x, y, position, false))
        return 0;
    // The result is 2 for the gutter with its padding, 1 for selected text and 0 for everything
    // else. A position below the last line or beyond its line's text is 0 as well, so pressing
    // there cannot start dragging the selection.
    if (position.line >= m_controller->getLineCount() ||
        position.offset > m_controller->getLineTextLength(position.line))
        return 0;
    return m_controller->getSelection()->isOffsetSelected(position) ? 1 : 0;
}

bool Editor::onMouseDown(afEvent* event) {
    if (!m_controller)
        return false;
    const POINT point = clientPoint(event);
    if (event->getDetail() == 2) {
        onContextMenu(point);
        return true;
    }
    if (event->getDetail() != 1)
        return false;
    m_pressPoint = point;
    // The hit test has its own read guard, which ends before pressAt opens a gesture scope on the
    // controller.
    bool onSelection;
    {
        ReadScopeGuard read(m_controller);
        onSelection = hitTestText(point.x, point.y) == 1;
    }
    // Only a first click may start dragging the selection: the later clicks of a double
    // or triple click land on the word or line the earlier ones selected.
    if (onSelection && event->getClickCount() <= 1 &&
        !(keyModifiers(event) & (afKey::SHIFT | afKey::CTRL | afKey::ALT))) {
        // The selection stays as it is for now. onMouseMove leaves it alone in this mode, and
        // onMouseUp turns the press into a click at the release point.
        m_dragMode = DRAG_SELECTION;
        requestFocus();
        setCapture(true);
        return true;
    }
    pressAt(point, event->getClickCount(), keyModifiers(event));
    return true;
}

// Sets up the state that the rest of the gesture works from: m_dragMode, and m_dragAnchor to
// m_dragCaret as the span first pressed. dragSelectTo later extends from that span, so it must
// stay unchanged until the next press. onMouseUp also calls this, with one click.
void Editor::pressAt(POINT point, unsigned clicks, int modifiers) {
    const bool alt = (modifiers & afKey::ALT) != 0;
    GestureScope scope(*this, *m_controller);
    TextPosition position;
    pointToPosition(point.x, point.y, position, alt);
    requestFocus();
    setCapture(true);
    if (hitTestText(point.x, point.y) == 2 || clicks >= 3)
        m_dragMode = DRAG_LINES;
    else
        m_dragMode = clicks == 2 ? DRAG_WORDS : DRAG_CHARACTERS;
    if (m_dragMode == DRAG_WORDS)
        position = characterStartAt(point, position);
    m_dragAnchor = position;
    m_dragCaret = position;
    // The word's end is found first, and its start by moving one word left from there.
    // selectGestureTo finds word edges by the same two calls, so the press and later moves agree
    // on them. A virtual position has no word and keeps an empty span.
    if (m_dragMode == DRAG_WORDS && !m_controller->isVirtualPosition(position)) {
        m_dragCaret = m_positions->wordEnd(position);
        m_dragAnchor = m_positions->moveWordLeft(m_dragCaret, false);
    } else if (m_dragMode == DRAG_LINES) {
        m_dragAnchor = TextPosition(position.line, 0);
        m_dragCaret = position.line < m_controller->getLineCount()
                          ? TextPosition(position.line, m_controller->getLineTextLength(position.line), 1)
                          : TextPosition(position.line, 0);
        m_followCaret = false;
    }
    Selection& selection = scope.selection();
    const uint32_t options = alt ? SELECT_RESET_X | SELECT_VIRTUAL : uint32_t(SELECT_RESET_X);
    if ((modifiers & afKey::SHIFT) && m_dragMode != DRAG_CHARACTERS) {
        // Extending by words or lines grows from the selection's anchor (its whole line in the
        // gutter): the gesture that the moves and the release carry on is the anchor's, not the
        // word or line clicked, which the release would otherwise select alone.
        const TextPosition anchor = selection.getAnchor();
        m_dragAnchor = anchor;
        m_dragCaret = anchor;
        if (m_dragMode == DRAG_LINES) {
            m_dragAnchor = TextPosition(anchor.line, 0);
            m_dragCaret = TextPosition(anchor.line, m_controller->getLineTextLength(anchor.line), 1);
        }
        selectGestureTo(selection, position, options);
    } else if (modifiers & afKey::SHIFT) {
        selection.select(selection.getAnchor(), m_dragCaret, options, Selection::ID_CURRENT);
    } else {
        const uint32_t kind = alt ? Selection::ID_RECTANGLE : Selection::ID_NORMAL;
        // Ctrl adds the new span beside the existing selections. Without it the selection first
        // starts over as an empty one at m_dragCaret, and the real span is then selected with the
        // wanted kind.
        if (modifiers & afKey::CTRL) {
            selection.addSelection(m_dragAnchor, m_dragCaret, kind);
        } else {
            selection.select(m_dragCaret, m_dragCaret, options, Selection::ID_START_OVER);
            selection.select(m_dragAnchor, m_dragCaret, options, kind);
        }
    }
    m_followCaret = true;
}

// Finds the character under the pointer, where pointToPosition gives the nearest edge between
// characters. Without it, a double click on the right half of a word's last letter would count as
// a hit on whatever follows the word. Positions at a line's start, past its text or outside the
// document come back unchanged.
TextPosition Editor::characterStartAt(POINT point, const TextPosition& position) {
    if (position.offset <= 0 || position.line < 0 || position.line >= m_controller->getLineCount() ||
        position.offset > m_controller->getLineTextLength(position.line))
        return position;
    const int32_t offset = m_controller->positionToOffset(position);
    const int32_t units = offset - m_controller->characterStartBefore(offset); // two for a pair
    const TextPosition before(position.line, position.offset - units, 0);
    // The end of a row (the trailing side of a wrapped row's last character, or anything
    // right of it) is the row's own last character, not the next row's first.
    if (position.virtualFlag)
        return before;
    // A hit on a character's right half maps to the edge after it.
    const int x = point.x + getSpaceWidth() * m_hscroll - m_leftPadding - m_gutterWidth;
    int32_t rowBefore = 0;
    int32_t rowAt = 0;
    const int32_t from = m_positions->getXAtPosition(before, false, &rowBefore);
    const int32_t to = m_positions->getXAtPosition(position, false, &rowAt);
    // For a character spanning x 20 to 28, a click at 25 maps to the edge at 28; since 25 lies
    // between the two edges, the position before is returned. A click at 22 maps to the edge at
    // 20, the preceding character ends there, and the position stands. Min and max allow for
    // right-to-left text, where the edges are reversed, and edges on different rows cannot be
    // compared.
    if (rowBefore == rowAt && std::min(from, to) <= x && x < std::max(from, to))
        return before;
    return position;
}

bool Editor::onMouseMove(afEvent* event) {
    if (!m_controller)
        return false;
    const POINT point = clientPoint(event);
    // While the mouse is captured every move is consumed, so no marker hint appears or goes away
    // during a drag.
    if (hasCapture()) {
        if (m_dragMode != DRAG_SELECTION)
            dragSelectTo(point, keyModifiers(event));
        return true;
    }
    if (point.x >= 0 && point.x < m_gutterWidth + m_leftPadding)
        return showMarkerHint(point);
    destroyMarkerHint();
    return false;
}

void Editor::dragSelectTo(POINT point, int modifiers) {
    const int height = getLineHeight();
    // The page holds whole rows only. With a client height of 105 and rows of 20 its bottom is
    // 100, so a pointer over the partly visible last row already counts as outside and scrolls.
    RECT page{0, 0, clientWidth(), (clientHeight() / height) * height};
    if (m_dragMode == DRAG_LINES) {
        // Bit 1 allows scrolling by rows and bit 2 by columns, so a line drag never scrolls
        // sideways. Its timer runs wherever the pointer is, since the step is 0 within the page.
        m_autoScrollAxes = 1;
        if (!m_autoScroll.isRunning())
            m_autoScroll.start();
    } else {
        RECT text = page;
        text.left += m_gutterWidth + m_leftPadding;
        if (PtInRect(&text, point)) {
            m_autoScroll.stop();
        } else {
            m_autoScrollAxes = 3;
            if (!m_autoScroll.isRunning())
                m_autoScroll.start();
        }
    }
    const bool alt = (modifiers & afKey::ALT) != 0;
    // The caret is not followed while the gesture selects, because the timer does the scrolling.
    // The scope below closes before following is switched on again, so caret moves reported up to
    // its end do not scroll the view.
    m_followCaret = false;
    {
        GestureScope scope(*this, *m_controller);
        Selection& selection = scope.selection();
        TextPosition position;
        pointToPosition(point.x, point.y, position, alt);
        if (m_dragMode == DRAG_WORDS)
            position = characterStartAt(point, position);
        const uint32_t options = alt ? SELECT_RESET_X | SELECT_VIRTUAL : uint32_t(SELECT_RESET_X);
        selectGestureTo(selection, position, options);
    }
    m_followCaret = true;
}

// Extends the selection while keeping the span first pressed inside it. In a word drag whose span
// is 4 to 7, a position at 2 selects from 7 back to the start of the word there, one at 9 selects
// from 4 to the end of that word, and one at 5 selects just 4 to 7. Virtual positions are used as
// they are, with no word edge sought.
void Editor::selectGestureTo(Selection& selection, const TextPosition& position, uint32_t options) {
    if (m_dragMode == DRAG_CHARACTERS) {
        selection.select(selection.getAnchor(), position, options, Selection::ID_CURRENT);
    } else if (position.before(m_dragAnchor)) {
        TextPosition end = position;
        if (m_dragMode == DRAG_LINES)
            end = TextPosition(position.line, 0);
        else if (!m_controller->isVirtualPosition(position))
            end = m_positions->moveWordLeft(m_positions->wordEnd(position), false);
        selection.select(m_dragCaret, end, options, Selection::ID_CURRENT);
    } else if (m_dragCaret.before(position)) {
        TextPosition end = position;
        if (m_dragMode == DRAG_LINES)
            end = position.line < m_controller->getLineCount()
                      ? TextPosition(position.line, m_controller->getLineTextLength(position.line), 1)
                      : TextPosition(position.line, 0);
        else if (!m_controller->isVirtualPosition(position))
            end = m_positions->wordEnd(position);
        selection.select(m_dragAnchor, end, options, Selection::ID_CURRENT);
    } else {
        selection.select(m_dragAnchor, m_dragCaret, options, Selection::ID_CURRENT);
    }
}

// Turns the distance d beyond an edge, in pixels, into rows or columns for one tick, with the sign
// giving the direction. At d = 20 each tick scrolls 2; at d = 2 only every fifth tick (t = 5, 10
// and so on) scrolls 1, which keeps scrolling slow close to the edge.
int Editor::autoScrollStep(int d, int t) {
    const bool fifth = t % 5 == 0;
    if (d >= 49)
        return 5;
    if (d >= 17)
        return 2;
    if (d >= 4)
        return 1;
    if (d >= 1)
        return fifth ? 1 : 0;
    if (d <= -49)
        return -5;
    if (d <= -17)
        return -2;
    if (d <= -4)
        return -1;
    if (d <= -1)
        return fifth ? -1 : 0;
    return 0;
}

bool Editor::onAutoScrollTimer(afTimer* timer) {
    if (!m_controller || !m_hwnd)
        return false;
    // The pointer is asked for directly because it may rest outside the text, where no move events
    // arrive while scrolling has to go on.
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(m_hwnd, &point);
    const int ticks = timer->getTicks();
    const int height = getLineHeight();
    const int pageBottom = (clientHeight() / height) * height;
    int rows = 0, columns = 0;
    if (m_autoScrollAxes & 1) {
        // Below the page one is added so that the first pixel outside counts as 1, just as y = -1
        // counts as -1 above it. With pageBottom at 100, y = 100 gives a distance of 1.
        if (point.y < 0)
            rows = autoScrollStep(point.y, ticks);
        else if (point.y >= pageBottom)
            rows = autoScrollStep(point.y - pageBottom + 1, ticks);
    }
    if (m_autoScrollAxes & 2) {
        const int textLeft = m_gutterWidth + m_leftPadding;
        if (point.x < textLeft)
            columns = autoScrollStep(point.x - textLeft, ticks);
        else if (point.x > clientWidth())
            columns = autoScrollStep(point.x - clientWidth(), ticks);
    }
    {
        ReadScopeGuard read(m_controller);
        beginUpdate();
        if (rows || columns)
            scrollBy(columns, rows);
        endUpdate();
    }
    // Selecting comes after scrolling, so the selection reaches the text now under the pointer.
    // This call may also stop the timer, once the pointer is back over the text.
    if (hasCapture() && m_dragMode != DRAG_SELECTION)
        dragSelectTo(point, afSystem::getModifierState() << 8);
    return true;
}

bool Editor::onMouseUp(afEvent* event) {
    if (!m_controller || !hasCapture())
        return false;
    const POINT point = clientPoint(event);
    if (m_dragMode == DRAG_SELECTION) {
        // A press on the selection that never became a drag: a click at the release point.
        {
            GestureScope scope(*this, *m_controller);
            Selection& selection = scope.selection();
            // The old selection collapses to its caret before the click. Otherwise a release with
            // Shift held would extend from the old anchor, as pressAt reads the anchor from the
            // selection.
            selection.select(selection.getCaret(), selection.getCaret(), SELECT_RESET_X, Selection::ID_START_OVER);
        }
        pressAt(point, 1, keyModifiers(event));
    } else {
        dragSelectTo(point, keyModifiers(event));
    }
    // The timer stops only after the last dragSelectTo, which may itself start it when the release
    // is outside the text. Capture is likewise released last, because pressAt takes it again.
    m_autoScroll.stop();
    setCapture(false);
    m_followCaret = true;
    return true;
}

bool Editor::onMouseLeave(afEvent*) {
    destroyMarkerHint();
    return false;
}

bool Editor::onMouseWheel(afEvent*, int notches) {
    if (!m_controller)
        return false;
    // Three lines per notch apply when the setting cannot be read. They also apply when the wheel
    // is set to scroll by pages: that value has all bits set and becomes -1 as an int.
    int lines = 3;
    UINT setting = 0;
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &setting, 0) && static_cast<int>(setting) > 1)
        lines = static_cast<int>(setting);
    ReadScopeGuard read(m_controller);
    // A positive notch count scrolls towards the start: 2 notches of 3 lines give -6 rows.
    scrollBy(0, -(notches * lines));
    return true;
}

// --- Marker hint ------------------------------------------------------------------------------

bool Editor::showMarkerHint(POINT point) {
    const std::vector<LineMarker>* markers;
    int32_t line;
    {
        ReadScopeGuard read(m_controller);
        line = rowAt(point.y).line;
        markers = m_controller->getLineMarkers(line);
    }
    if (!markers || markers->empty()) {
        destroyMarkerHint();
        return false;
    }
    // While the pointer stays on the same line, the hint keeps the place where it first appeared
    // instead of following the pointer.
    if (m_hint && m_hintLine == line)
        return true;
    if (!m_hint)
        m_hint = Hint::create(this);
    if (!m_hint)
        return false;
    // Moving to another marked line reuses the same hint. Its old text is cleared first, and it is
    // measured only after the new lines are in, since the frame takes its size from them.
    m_hint->clear();
    for (const LineMarker& marker : *markers)
        m_hint->addLine(marker.text);
    POINT screen = point;
    ClientToScreen(m_hwnd, &screen);
    SIZE size = m_hint->measure();
    m_hint->setFrameRect(screen.x, screen.y, size.cx, size.cy);
    m_hint->setVisible(true);
    m_hintLine = line;
    // The shape is set at once here; later WM_SETCURSOR messages keep it for as long as m_hint is
    // set.
    if (afResources::exists())
        setCursorShape(1);
    return true;
}

void Editor::destroyMarkerHint() {
    if (!m_hint)
        return;
    Hint* hint = m_hint;
    // The members are reset before the hint is destroyed, so nothing that runs during its
    // destruction finds a pointer to it in m_hint.
    m_hint = nullptr;
    m_hintLine = -1;
    // The view tree owns the hint and would end it with the editor; it goes earlier here.
    ObjectNode::take(hint).reset();
}

// The pop-up is only hidden, not destroyed, so m_caretPopup stays set and the visibility test
// makes repeated calls harmless.
void Editor::hideCaretPopup() {
    if (m_caretPopup && m_caretPopup->isVisible())
        m_caretPopup->setVisible(false);
}

} // namespace corvel
