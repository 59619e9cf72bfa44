// How a platform view turns raw window messages into view operations.
#include "corvel/ui/afViewPlatform.h"

#include "corvel/ui/afApp.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afCanvasPaint.h"
#include "corvel/ui/afCanvasRegion.h"
#include "corvel/ui/afCanvasWidget.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afSystem.h"
#include "corvel/ui/afWidget.h"
#include "corvel/ui/afWidgetKit.h"
#include "corvel/ui/afWindowsUX.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

#include <cstdlib>

namespace corvel {

namespace {
constexpr uint32_t FRAMEWORK_LOG_SOURCE = 0x629b9e5bu;
}

// Rebuilds the MSG that afEvent is made from. afMessage carries no time, so it comes from
// GetMessageTime, which describes the message last retrieved by this thread; pt stays zero.
MSG afViewPlatform::toMsg(const afMessage* message) const {
    MSG msg{};
    msg.hwnd = message->hwnd;
    msg.message = message->message;
    msg.wParam = message->wParam;
    msg.lParam = message->lParam;
    msg.time = GetMessageTime();
    return msg;
}

namespace {
DWORD systemTicks() { return GetTickCount(); }
} // namespace

// Source of the press times in handleMouseButton. Being a replaceable pointer, it lets the click
// counting run on another clock, which must count in milliseconds like GetDoubleClickTime.
DWORD (*afViewPlatform::clickClock)() = systemTicks;

// Creates the window and binds it to this view. The this pointer given to CreateWindowExW comes
// back as lpCreateParams in afWidget::s_WndProc, which binds the handle on WM_NCCREATE, so
// messages already reach this view before the call returns. With m_prevProc null, dispatchMessage
// routes WM_CREATE to onCreate. Throws on an empty class name or a failed creation.
bool afViewPlatform::createWindow(Seed& seed) {
    if (seed.className.empty())
        throw zem::InvalidArgumentException(L"Class name in Seed was empty.");
    HWND parent = getOwnerWindow();
    m_prevProc = nullptr;
    // A text set before creation becomes the window's text.
    if (seed.windowName.empty())
        seed.windowName = m_text;
    HWND hwnd = CreateWindowExW(seed.exStyle, seed.className.c_str(), seed.windowName.c_str(), seed.style, seed.x,
                                seed.y, seed.width, seed.height, parent, seed.menu, afApp::getInstanceHandle(), this);
    // An exception raised while WM_CREATE ran was kept by the window procedure.
    afWidget::rethrowCreateFailure();
    // Checked only after the rethrow above: a failed WM_CREATE also yields a null handle, and
    // testing it first would replace the real cause with this general error.
    if (!hwnd)
        throw zem::IllegalStateException(L"Widget creation failed");
    onAttached();
    // The flag is read back from the window itself, since the style in the Seed decides whether it
    // starts out shown; the children are then told the same state.
    m_visible = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    notifyChildrenVisibility(this, m_visible);
    return true;
}

// Runs the processing that lies beneath this view, the replaced control procedure if there is one,
// and stores its answer in the message. A handler that calls this must return true, or
// dispatchMessage would run the same processing a second time.
void afViewPlatform::defaultProc(afMessage* message) {
    if (m_prevProc)
        message->result =
            CallWindowProcW(m_prevProc, message->hwnd, message->message, message->wParam, message->lParam);
    else
        message->result = DefWindowProcW(message->hwnd, message->message, message->wParam, message->lParam);
}

// Paints from back to front: the parent's background, then the view itself, or the native control
// if paintSelf declines, then the content view on top.
void afViewPlatform::paint(afCanvas* canvas, afCanvasRegion* region) {
    if (m_parentBackground)
        drawParentBackground(canvas);
    if (!paintSelf(canvas, region))
        paintNative(canvas);
    if (m_content && m_content->isVisible() && canvas) {
        canvas->saveState();
        afRect frame = m_content->getFrame();
        POINT origin = canvas->getViewportOrigin();
        // The content paints in its own coordinates, so the origin moves by its frame: with an
        // origin of (10, 20) and a frame at (5, 7), its point (0, 0) lands on (15, 27).
        canvas->setViewportOrigin(origin.x + frame.left, origin.y + frame.top);
        m_content->paint(canvas, region);
        canvas->restoreState();
    }
}

void afViewPlatform::paintNative(afCanvas* canvas) {
    if (!canvas || !m_hwnd)
        return;
    // Sent through defaultProc and not SendMessageW: a sent message would arrive in onRawMessage,
    // whose WM_PRINTCLIENT case calls paint again, and the two would recurse without end.
    afMessage message{m_hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->getDC()), PRF_CLIENT, 0};
    defaultProc(&message);
}

// Fills the client area with what the parent would show behind it. With afWindowsUX present the
// theme library does it; otherwise the parent is asked to erase and print itself into this canvas.
void afViewPlatform::drawParentBackground(afCanvas* canvas) {
    if (!canvas || !m_hwnd)
        return;
    RECT client;
    GetClientRect(m_hwnd, &client);
    if (afWindowsUX::getInstance()) {
        afWindowsUX::drawThemeParentBackground(m_hwnd, canvas->getDC(), &client);
        return;
    }
    HWND parent = GetParent(m_hwnd);
    if (!parent)
        parent = m_hwnd;
    POINT offset{0, 0};
    MapWindowPoints(m_hwnd, parent, &offset, 1);
    canvas->saveState();
    // The clip keeps the parent from drawing outside this client area. It has to be set before the
    // origin moves, because IntersectClipRect takes logical coordinates and would otherwise be
    // shifted too.
    IntersectClipRect(canvas->getDC(), client.left, client.top, client.right, client.bottom);
    POINT origin = canvas->getViewportOrigin();
    // Shifts the parent's drawing back by this window's place in it. If this client area starts at
    // (30, 40) in the parent, the parent's point (30, 40) lands on (0, 0) here.
    canvas->setViewportOrigin(origin.x - offset.x, origin.y - offset.y);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas->getDC()), 0);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->getDC()), PRF_CLIENT);
    canvas->restoreState();
}

void afViewPlatform::setParentBackground(bool on) {
    if (on == m_parentBackground)
        return;
    m_parentBackground = on;
    invalidate();
}

// False means the message was not consumed and goes on to normal translation and dispatch.
// afWindow overrides this for mnemonics and dialog keys.
bool afViewPlatform::preTranslate(MSG*) {
    return false;
}

void afViewPlatform::handlePaint(afMessage* message) {
    std::unique_ptr<afCanvasPaint> paintCanvas = afCanvas::createPaint(message->hwnd, getFontHandle());
    std::unique_ptr<afCanvasRegion> region;
    // CombineRgn writes into a region that must already exist, hence the empty one. If either call
    // fails, region stays null and paint runs without one, as it does for WM_PRINTCLIENT.
    if (HRGN update = CreateRectRgn(0, 0, 0, 0)) {
        if (CombineRgn(update, paintCanvas->getUpdateRegion(), nullptr, RGN_COPY) == ERROR)
            DeleteObject(update);
        else
            region = afCanvasRegion::create(update);
    }
    if (m_options & OPTION_DOUBLE_BUFFERED) {
        afRect local;
        getLocalRect(local);
        // Painting uses client coordinates, so only the size of the local rectangle is kept and
        // the buffer starts at (0, 0).
        local.moveTo(0, 0);
        std::unique_ptr<afCanvasBuffer> buffer = afCanvas::createBuffer(local, *paintCanvas, true);
        if (HFONT font = getFontHandle())
            buffer->selectObject(font);
        paint(buffer.get(), region.get());
    } else {
        paint(paintCanvas.get(), region.get());
    }
    message->result = 0;
}

// Keeps m_text in step with the window's text. Without a callback it returns false, and
// dispatchMessage passes the message on as usual. With one, a refusal returns true, so neither the
// window nor m_text changes.
bool afViewPlatform::handleSetText(afMessage* message) {
    markLayoutNeeded();
    requestLayout("afViewPlatform::onRawMessage::WM_SETTEXT");
    const wchar_t* raw = reinterpret_cast<const wchar_t*>(message->lParam);
    std::wstring text = raw ? raw : L"";
    if (!textChangingCallback.function) {
        m_text = text;
        return false;
    }
    if (!textChangingCallback.function(textChangingCallback.object, this, text))
        return true;
    // The message is repeated with lParam pointing at the local string, so the window and m_text
    // receive the same text. It must be processed here, while that string is alive, and true then
    // prevents a second pass.
    afMessage changed = *message;
    changed.lParam = reinterpret_cast<LPARAM>(text.c_str());
    defaultProc(&changed);
    message->result = changed.result;
    m_text = text;
    return true;
}

// Translates a scroll bar code into the callback's own request numbers, which differ from the SB_
// values: SB_LINEUP is 0 and becomes 4. The left and right codes share their values with the up
// and down ones, so one switch serves both directions. Other codes, such as SB_ENDSCROLL, go to
// default processing.
bool afViewPlatform::handleScroll(afMessage* message) {
    bool horizontal = message->message == WM_HSCROLL;
    afCallback<ScrollFunction>& callback = horizontal ? hScrollCallback : vScrollCallback;
    if (!callback.function)
        return false;
    int request;
    switch (LOWORD(message->wParam)) {
    case SB_LINEUP:
        request = 4;
        break;
    case SB_LINEDOWN:
        request = 3;
        break;
    case SB_PAGEUP:
        request = 6;
        break;
    case SB_PAGEDOWN:
        request = 5;
        break;
    case SB_THUMBPOSITION:
        request = 7;
        break;
    case SB_THUMBTRACK:
        request = 8;
        break;
    case SB_TOP:
        request = 1;
        break;
    case SB_BOTTOM:
        request = 2;
        break;
    default:
        return false;
    }
    // The position in wParam has only 16 bits; nTrackPos gives the full 32-bit one, so long ranges
    // scroll correctly.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_TRACKPOS;
    GetScrollInfo(message->hwnd, horizontal ? SB_HORZ : SB_VERT, &info);
    callback.function(callback.object, this, request, info.nTrackPos);
    message->result = 0;
    return true;
}

// While this window holds the mouse capture its messages are this view's, wherever the
// pointer is: a drag released past the view's edge (a splitter pulled beyond its limit)
// must still end in the view that began it.
afView* afViewPlatform::mouseTarget(int x, int y) {
    return hasCapture() ? this : hitTest(x, y);
}

bool afViewPlatform::handleMouseMove(afMessage* message) {
    MSG msg = toMsg(message);
    afEvent event(msg, 0);
    afView* under = mouseTarget(event.x, event.y);
    // The view being left hears of it before m_hover changes, and before the new view gets its
    // first move. A null result from mouseTarget simply ends the hover.
    if (under != m_hover) {
        if (m_hover)
            m_hover->dispatchMouseLeave(&event);
        m_hover = under;
    }
    message->result = 0;
    if (!m_hover || !m_hover->dispatchMouseMove(&event))
        return false;
    // A TME_LEAVE request is used up by a single WM_MOUSELEAVE, so m_tracking records that one is
    // outstanding; the WM_MOUSELEAVE case clears it and the next handled move asks again.
    if (!m_tracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = message->hwnd;
        TrackMouseEvent(&track);
        m_tracking = true;
    }
    return true;
}

// Sends a press or release to the view under the pointer, or to this view during capture. Only
// presses are counted, in a ClickState belonging to the target, so presses on different views
// don't add up to a double click.
bool afViewPlatform::handleMouseButton(afMessage* message, unsigned button, bool down) {
    MSG msg = toMsg(message);
    afEvent event(msg, button);
    afView* target = mouseTarget(event.x, event.y);
    if (!target)
        return false;
    if (down) {
        ClickState& click = target->clickState();
        DWORD now = clickClock();
        // A press continues the series if it has the same button, is near the first press and
        // comes soon after the previous one. The unsigned subtraction survives the tick counter's
        // wrap: from 0xFFFFFF00 to 0x00000064 gives 356 ms.
        bool continues = click.count > 0 && click.button == button &&
                         afSystem::isInDoubleClickRect(click.point.x, click.point.y, event.x, event.y) &&
                         now - click.time < GetDoubleClickTime();
        if (continues) {
            // The point stays that of the first press while the time below moves on. Three quick
            // presses in one place count 1, 2, 3, but a series that drifts away from its start
            // begins again at 1.
            ++click.count;
        } else {
            click.count = 1;
            click.point = POINT{event.x, event.y};
        }
        click.time = now;
        click.button = button;
        event.setClickCount(click.count);
        return target->dispatchMouseDown(&event);
    }
    return target->dispatchMouseUp(&event);
}

bool afViewPlatform::handleWheel(afMessage* message) {
    // The cast to short keeps the sign, since HIWORD is unsigned and a backward turn is negative.
    // Small steps of fine wheels add up in m_wheel until a whole notch of 120 is reached.
    m_wheel += static_cast<short>(HIWORD(message->wParam));
    if (std::abs(m_wheel) <= 119)
        return false;
    // Division and remainder both round toward zero, so the rest keeps its direction: -150 gives
    // -1 notch and leaves -30, while three steps of 40 give one notch and leave 0.
    int notches = m_wheel / 120;
    m_wheel %= 120;
    MSG msg = toMsg(message);
    afEvent event(msg, 4);
    return onMouseWheel(&event, notches);
}

// Hooks see each message first and can end its handling. True means message->result is the final
// answer; false makes dispatchMessage pass the message to the replaced procedure or
// DefWindowProcW, so cases that only observe return false.
bool afViewPlatform::onRawMessage(afMessage* message) {
    if (!m_hooks.empty() && m_hooks.dispatch(this, message))
        return true;
    switch (message->message) {
    case WM_SETFOCUS:
        onFocusIn();
        return false;
    case WM_KILLFOCUS:
        onFocusOut();
        return false;
    case WM_SETTEXT:
        return handleSetText(message);
    case WM_PAINT:
        handlePaint(message);
        return true;
    case WM_ERASEBKGND: {
        if (!eraseCallback.function)
            return false;
        std::unique_ptr<afCanvas> canvas = afCanvas::create(reinterpret_cast<HDC>(message->wParam));
        eraseCallback.function(eraseCallback.object, this, canvas.get());
        // Nonzero tells the system that the background is erased.
        message->result = 1;
        return true;
    }
    case WM_CANCELMODE: {
        MSG msg = toMsg(message);
        afEvent event(msg, 0);
        // The content is asked only if this view did not handle the leave itself. The case still
        // returns false, because default processing is what releases the mouse capture.
        bool handled = dispatchMouseLeave(&event) || (m_content && m_content->dispatchMouseLeave(&event));
        if (handled)
            m_tracking = false;
        return false;
    }
    case WM_SETCURSOR:
        if (!setCursorCallback.function)
            return false;
        // TRUE stops further cursor processing, so the callback's choice stands. The low word of
        // lParam is the hit-test code and the high word the mouse message that caused this.
        message->result =
            setCursorCallback.function(setCursorCallback.object, this, LOWORD(message->lParam), HIWORD(message->lParam))
                ? TRUE
                : FALSE;
        return true;
    case WM_DRAWITEM:
        return onDrawItem(message);
    case WM_MEASUREITEM:
        return onMeasureItem(message);
    case WM_GETFONT:
        message->result = reinterpret_cast<LRESULT>(getFontHandle());
        return true;
    case WM_WINDOWPOSCHANGED: {
        // Default processing runs first, since DefWindowProcW sends WM_SIZE and WM_MOVE from here.
        // The old rectangles are copied before refreshGeometry renews them, and only a window
        // without WS_CHILD whose frame or client area changed asks for a layout.
        defaultProc(message);
        afRect oldFrame = m_frame;
        afRect oldClient = m_client;
        bool child = (GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD) != 0;
        refreshGeometry(true);
        if (!child && (afRect::compare(oldFrame, m_frame) != 0 || afRect::compare(oldClient, m_client) != 0)) {
            markLayoutNeeded();
            requestLayout("afViewPlatform::onRawMessage::WM_WINDOWPOSCHANGED");
        }
        return true;
    }
    case WM_CHAR:
        // The flag drops exactly one character and is cleared as it does so; the next WM_CHAR is
        // handled normally.
        if (m_swallowChar) {
            m_swallowChar = false;
            return true;
        }
        if (charCallback.function) {
            MSG msg = toMsg(message);
            afEvent event = afEvent::forChar(msg, static_cast<wchar_t>(message->wParam));
            charCallback.function(charCallback.object, this, &event);
            message->result = 0;
            return true;
        }
        return false;
    case WM_HSCROLL:
    case WM_VSCROLL:
        return handleScroll(message);
    case WM_INITMENUPOPUP:
        return onInitMenuPopup(message);
    case WM_MENUCHAR:
        return onMenuChar(message);
    case WM_MENUCOMMAND:
        return onMenuCommand(message);
    case WM_MOUSEMOVE:
        return handleMouseMove(message);
    // A class with double clicks gets the second of two quick presses as a double click and
    // no press: the views count their clicks themselves, so it is a press like any other.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return handleMouseButton(message, 1, true);
    case WM_LBUTTONUP:
        return handleMouseButton(message, 1, false);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return handleMouseButton(message, 2, true);
    case WM_RBUTTONUP:
        return handleMouseButton(message, 2, false);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return handleMouseButton(message, 4, true);
    case WM_MBUTTONUP:
        return handleMouseButton(message, 4, false);
    case WM_MOUSEWHEEL:
        return handleWheel(message);
    case WM_MOUSELEAVE: {
        if (m_hover) {
            MSG msg = toMsg(message);
            afEvent event(msg, 0);
            afView* hover = m_hover;
            // m_hover is cleared before the call, so anything the leave handler sets off no longer
            // finds the old view there.
            m_hover = nullptr;
            hover->dispatchMouseLeave(&event);
        }
        m_tracking = false;
        return false;
    }
    case WM_PRINTCLIENT: {
        std::unique_ptr<afCanvas> canvas = afCanvas::create(reinterpret_cast<HDC>(message->wParam));
        if (HFONT font = getFontHandle())
            canvas->selectObject(font);
        // There is no update region for a print request, so null is passed. This is also where a
        // child's drawParentBackground arrives when it asks its parent to print.
        paint(canvas.get(), nullptr);
        message->result = 0;
        return true;
    }
    case WM_THEMECHANGED:
        if (m_theme || !m_themeClass.empty()) {
            // Theme handles opened before the change are out of date, so the old one is closed and
            // a new one opened for the same class. False lets a native control react to the change
            // as well.
            if (m_theme)
                afWindowsUX::closeThemeData(m_theme);
            m_theme = m_themeClass.empty() ? nullptr : afWindowsUX::openThemeData(message->hwnd, m_themeClass.c_str());
        }
        return false;
    default:
        return false;
    }
}

// Turns the data value stored in a menu into its model. It is null until set, which is why
// onInitMenuPopup tests it before calling.
afIMenuModel* (*afIMenuModel::fromMenuData)(ULONG_PTR data) = nullptr;
afIMenuItemNode* (*afIMenuItemNode::fromItemData)(ULONG_PTR data) = nullptr;

// Gives the menu's model a chance to update the items just before the popup is shown. A menu
// without data or model opens as it is.
bool afViewPlatform::onInitMenuPopup(afMessage* message) {
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MENUDATA;
    HMENU menu = reinterpret_cast<HMENU>(message->wParam);
    if (GetMenuInfo(menu, &info) && info.dwMenuData && afIMenuModel::fromMenuData) {
        if (afIMenuModel* model = afIMenuModel::fromMenuData(info.dwMenuData))
            model->refresh(menu);
    }
    message->result = 0;
    return true;
}

bool afViewPlatform::onMenuCommand(afMessage* message) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    HMENU menu = reinterpret_cast<HMENU>(message->lParam);
    afIMenuItemNode* node = nullptr;
    // WM_MENUCOMMAND gives the item's position in wParam and the menu in lParam, so TRUE selects
    // lookup by position, not by command identifier.
    if (GetMenuItemInfoW(menu, static_cast<UINT>(message->wParam), TRUE, &info))
        node = afIMenuItemNode::ofItemData(info.dwItemData);
    if (!node) {
        zem::logMessage(1, FRAMEWORK_LOG_SOURCE, L"afWidget::onMenuCommand(): Get node call failed.\n");
        return false;
    }
    if (node->getKind() == afIMenuItemNode::KIND_SUBMENU) {
        zem::logMessage(1, FRAMEWORK_LOG_SOURCE,
                        L"afWidget::onMenuCommand(): Node identified as submenu. Command not found.\n");
        return false;
    }
    node->runCommand();
    message->result = 0;
    return true;
}

bool afViewPlatform::onMeasureItem(afMessage* message) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(message->lParam);
    if (!item || item->CtlType != ODT_MENU)
        return false;
    afIMenuItemNode* node = afIMenuItemNode::ofItemData(item->itemData);
    if (!node)
        return false;
    // WM_MEASUREITEM brings no device context, unlike WM_DRAWITEM, so a canvas is made on this
    // window with the view's font to measure with.
    std::unique_ptr<afCanvasWidget> canvas = afCanvasWidget::create(message->hwnd, getFontHandle());
    node->measureItem(*canvas, *item);
    message->result = TRUE;
    return true;
}

bool afViewPlatform::onDrawItem(afMessage* message) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message->lParam);
    // Only menu items are drawn here. Owner-drawn controls send the same message with another
    // CtlType, and for them itemData is not a menu node.
    if (!item || item->CtlType != ODT_MENU)
        return false;
    afIMenuItemNode* node = afIMenuItemNode::ofItemData(item->itemData);
    if (!node)
        return false;
    std::unique_ptr<afCanvas> canvas = afCanvas::create(item->hDC);
    node->drawItem(*canvas, *item);
    message->result = 1;
    return true;
}

bool afViewPlatform::onMenuChar(afMessage* message) {
    // The action goes in the high word of the result: MNC_CLOSE is 1, giving 0x10000, which closes
    // the menu when a typed character matches no item.
    message->result = MNC_CLOSE << 16;
    return true;
}

} // namespace corvel
