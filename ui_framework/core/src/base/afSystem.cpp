/*
 * Answers small questions about the Windows desktop (keys, cursor, double-click limits, system
 * version) and passes sounds and shell opens on to it. No state is kept here: the click time that
 * the double-click tests compare with belongs to the caller. isDoubleClick joins the area test and
 * the time test, and both getCursorPos forms share one read.
 */
#include "corvel/ui/afSystem.h"

#include <shellapi.h>

namespace corvel {

void afSystem::beep(int kind) {
    static const UINT sounds[] = {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONHAND};
    if (kind < 0 || kind > 3)
        return;
    MessageBeep(sounds[kind]);
}

bool afSystem::isXPOrLater() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info))
        return false;
    return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0);
}

// Control and Shift count on either side, while the left and right Alt and Windows keys have their
// own bits: Control with Shift gives 1 | 2 = 3.
int afSystem::getModifierState() {
    // The thread's key state read once, as GetKeyState reads it key by key: each read is a
    // call into the window system, and every key and character event asks for six keys.
    BYTE keys[256];
    if (!GetKeyboardState(keys))
        return 0;
    static const struct {
        int key;
        int bit;
    } modifiers[] = {{VK_CONTROL, 1}, {VK_SHIFT, 2}, {VK_LMENU, 4}, {VK_RMENU, 8}, {VK_LWIN, 16}, {VK_RWIN, 32}};
    int state = 0;
    for (const auto& modifier : modifiers) {
        if (keys[modifier.key] & 0x80)
            state |= modifier.bit;
    }
    return state;
}

void afSystem::getCursorPos(POINT& point) {
    if (!GetCursorPos(&point))
        point = POINT{0, 0};
}

void afSystem::getCursorPos(int& x, int& y) {
    POINT point;
    getCursorPos(point);
    x = point.x;
    y = point.y;
}

bool afSystem::isInDoubleClickRect(int x0, int y0, int x, int y) {
    int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    RECT area{x0 - halfWidth, y0 - halfHeight, x0 + halfWidth, y0 + halfHeight};
    // PtInRect leaves out the right and bottom edges: with a system width of 4, x may run from x0
    // - 2 to x0 + 1.
    return PtInRect(&area, POINT{x, y}) != FALSE;
}

bool afSystem::isDoubleClickTime(clock_t& last) {
    clock_t now = clock();
    bool within = now - last < static_cast<clock_t>(GetDoubleClickTime());
    last = now;
    return within;
}

bool afSystem::isDoubleClick(int x0, int y0, int x, int y, clock_t& last) {
    bool inside = isInDoubleClickRect(x0, y0, x, y);
    // Runs even when the point is outside, because it also stores this click's time for the next
    // comparison.
    bool inTime = isDoubleClickTime(last);
    return inside && inTime;
}

wchar_t afSystem::getMnemonicChar(const wchar_t* text) {
    if (!text)
        return 0;
    for (const wchar_t* p = text; *p; ++p) {
        // An ampersand at the very end marks nothing; "E&xit" gives 'X'.
        if (*p != L'&' || p[1] == 0)
            continue;
        wchar_t mnemonic = p[1];
        CharUpperBuffW(&mnemonic, 1);
        return mnemonic;
    }
    return 0;
}

void afSystem::openWithShell(const wchar_t* path) {
    ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace corvel
