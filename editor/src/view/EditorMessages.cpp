// Raw window messages the view takes itself: erasing, dialog codes, the themed border,
// resizing, the cursor shape, the context-menu message and the input method.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afSystem.h"

#include <imm.h>
#include <windowsx.h>

namespace corvel {

namespace {

// Returns false only when the window has no input context. A context without a finished string
// still returns true and leaves out empty, so the caller has to test for empty text too.
bool readImeResult(HWND hwnd, std::wstring& out) {
    out.clear();
    HIMC context = ImmGetContext(hwnd);
    if (!context)
        return false;
    // The call with no buffer returns the size in bytes, not characters: 6 bytes make a string of
    // 3 UTF-16 units. An error comes back as a negative number, which the test below treats like
    // an empty result.
    LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        out.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
        ImmGetCompositionStringW(context, GCS_RESULTSTR, &out[0], static_cast<DWORD>(bytes));
    }
    ImmReleaseContext(hwnd, context);
    return true;
}

// One reader serves every editor in the process. It is never null, because setImeResultReader puts
// the default back for a null argument, and insertImeResult calls it without a check.
Editor::ImeResultReader g_imeReader = &readImeResult;

} // namespace

void Editor::setImeResultReader(ImeResultReader reader) {
    g_imeReader = reader ? reader : &readImeResult;
}

// --- Raw messages -------------------------------------------------------------------------

bool Editor::onRawMessage(afMessage* message) {
    // A message may come with a new size or frame (a scroll bar shown or hidden, sent while
    // the view sets it): the client is asked for again.
    m_clientKnown = false;
    // The pointer only passing over the view (the system also sends a move when the view
    // changes under it) is no input that waits for an answer; a drag is.
    const UINT kind = message->message;
    // Only a mouse message carries button flags in wParam. For other kinds this value means
    // nothing, and the condition below reads it only for WM_MOUSEMOVE.
    const bool dragging = (message->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    if ((kind >= WM_KEYFIRST && kind <= WM_KEYLAST) ||
        (kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST && (kind != WM_MOUSEMOVE || dragging)))
        m_lastInputTick = GetTickCount();
    // Hiding the pop-up does not consume the message: both breaks leave only this inner switch,
    // and the message is then handled as usual.
    if (m_caretPopup && m_caretPopup->isVisible()) {
        switch (message->message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
            hideCaretPopup();
            break;
        default:
            break;
        }
    }
    // These two numbers come from function calls, so they cannot be case labels below. The test
    // against 0 keeps WM_NULL from matching should a function return 0.
    if (kind == paintShownMessage() && kind != 0) {
        onPaintShown();
        message->result = 0;
        return true;
    }
    if (kind == rangeGrewMessage() && kind != 0) {
        onRangeGrew();
        message->result = 0;
        return true;
    }
    switch (message->message) {
    // A nonzero result tells the system that the background is dealt with, so it is not erased
    // before onDraw copies its finished rows over it.
    case WM_ERASEBKGND:
        message->result = 1;
        return true;
    // Without this answer a dialog would keep Tab, Enter and the arrow keys for its own
    // navigation.
    case WM_GETDLGCODE:
        message->result = DLGC_WANTALLKEYS;
        return true;
    case WM_NCPAINT:
        if (paintThemedBorder(message))
            return true;
        break;
    case WM_NCCALCSIZE:
        if (calcThemedClient(message))
            return true;
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // The bar's own tracking reads the values it was set to: a bar waiting to be drawn
        // may hold older ones.
        if (message->wParam == HTHSCROLL || message->wParam == HTVSCROLL)
            drawWaitingScrollBars();
        break;
    // Wrapping is laid out before the page size is updated, both within one update bracket. The
    // base class still receives the message afterwards.
    case WM_SIZE:
        if (m_controller) {
            beginUpdate();
            updateWrapLayout();
            updatePageSize(false);
            endUpdate();
        }
        break;
    case WM_SETCURSOR:
        if (m_controller && LOWORD(message->lParam) == HTCLIENT && afResources::exists()) {
            POINT point;
            GetCursorPos(&point);
            ScreenToClient(m_hwnd, &point);
            // The hint has priority, then a press on the selection, which keeps shape 0 until the
            // pointer leaves the double-click rectangle around m_pressPoint. Otherwise shape 2
            // covers captured drags and plain text, and shape 0 covers selected text and the
            // gutter.
            if (m_hint) {
                setCursorShape(1);
            } else if (hasCapture() && m_dragMode == DRAG_SELECTION) {
                setCursorShape(afSystem::isInDoubleClickRect(m_pressPoint.x, m_pressPoint.y, point.x, point.y) ? 0 : 2);
            } else {
                ReadScopeGuard read(m_controller);
                setCursorShape(hasCapture() || hitTestText(point.x, point.y) == 0 ? 2 : 0);
            }
            message->result = TRUE;
            return true;
        }
        break;
    case WM_CONTEXTMENU:
        if (m_controller) {
            POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
            // An lParam of -1 means the menu was asked for by keyboard, so there is no pointer
            // position to use. The lower left corner of the rectangle takes its place and goes
            // through the same screen-to-client conversion.
            if (message->lParam == -1) {
                RECT area = getContextMenuPoint();
                point = POINT{area.left, area.bottom};
            }
            ScreenToClient(m_hwnd, &point);
            onContextMenu(point);
            return true;
        }
        break;
    case WM_IME_STARTCOMPOSITION:
        if (m_controller)
            placeImeWindow();
        break;
    // Taking the result string here keeps the default handling from sending the same text again as
    // WM_IME_CHAR messages. If nothing was inserted, the base class gets the message.
    case WM_IME_COMPOSITION:
        if (m_controller && (message->lParam & GCS_RESULTSTR) && insertImeResult(message))
            return true;
        break;
    case WM_IME_CHAR:
        if (m_controller) {
            const wchar_t character = static_cast<wchar_t>(message->wParam);
            EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
            m_controller->insertText(1, &character);
            message->result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return afWidget::onRawMessage(message);
}

void Editor::setCursorShape(int index) {
    SetCursor(afResources::getCursor(index).getHandle());
}

void Editor::placeImeWindow() {
    // When the caret's position has no point in the view, the composition window is left where it
    // was.
    ReadScopeGuard read(m_controller);
    POINT point;
    if (!positionToPoint(m_caret->getPosition(), point))
        return;
    if (HIMC context = ImmGetContext(m_hwnd)) {
        COMPOSITIONFORM form{};
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = point;
        ImmSetCompositionWindow(context, &form);
        ImmReleaseContext(m_hwnd, context);
    }
}

bool Editor::insertImeResult(afMessage* message) {
    std::wstring text;
    if (!g_imeReader(m_hwnd, text) || text.empty())
        return false;
    {
        // The inner block ends the write bracket before placeImeWindow takes its read guard, so
        // the window is placed from the caret as it stands after the insertion.
        EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
        m_controller->insertString(text);
    }
    placeImeWindow();
    message->result = 0;
    return true;
}

} // namespace corvel
