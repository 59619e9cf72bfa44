#include "corvel/ui/afEvent.h"

#include "corvel/ui/afSystem.h"

#include <windowsx.h>

namespace corvel {

namespace {

// Where a mouse message says the pointer was when it happened, in screen coordinates. The
// pointer has moved on by the time a busy program takes a press from its queue: read then,
// a quick drag began where it ended (and selected nothing), a click landed beside its place.
bool messagePoint(const MSG& msg, POINT& point) {
    point = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    switch (msg.message) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        return true;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
        return msg.hwnd && ClientToScreen(msg.hwnd, &point);
    default:
        return false;
    }
}

} // namespace

afEvent::afEvent(const MSG& msg, unsigned detail)
    : hwnd(msg.hwnd), message(msg.message), wParam(msg.wParam), lParam(msg.lParam), time(msg.time) {
    POINT cursor{0, 0};
    if (!messagePoint(msg, cursor))
        afSystem::getCursorPos(cursor);
    x = cursor.x;
    y = cursor.y;
    code = (static_cast<uint32_t>(afSystem::getModifierState()) << 8) | (detail & 0xFF);
}

afEvent::afEvent(const MSG& msg, wchar_t character, CharacterTag)
    : code(static_cast<uint32_t>(afSystem::getModifierState()) << 8), character(character), hwnd(msg.hwnd),
      message(msg.message), wParam(msg.wParam), lParam(msg.lParam), time(msg.time) {}

afEvent afEvent::forChar(const MSG& msg, wchar_t character) {
    return afEvent(msg, character, CharacterTag());
}

} // namespace corvel
