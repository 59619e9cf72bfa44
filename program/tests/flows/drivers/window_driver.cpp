// Reads a running program's windows and the clipboard from outside, for the user-flow
// scripts: what the program shows without an X window of its own.
//
//   window_driver count TITLE CLASS   how many windows of the class lie inside the window
//   window_driver rect TITLE CLASS    "left top right bottom": the screen rectangle of the
//                                     first visible window of the class inside the window
//   window_driver toprect CLASS       the same for the first visible top-level window of the
//                                     class (a drop-down list, a popup)
//   window_driver rects TITLE CLASS   the same for every visible window of the class, a line each
//   window_driver clipboard           the clipboard's text, as UTF-8
//   window_driver redraw TITLE        paints the whole window again, frame and children,
//                                     before returning: what it should have shown already
//
// TITLE is a part of the caption of the program's shown top-level window. Exit code 0 on
// success, 1 when the window or the text is not there, 2 for bad arguments.
#include "TopLevelWindow.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Count {
    const wchar_t* className;
    int count = 0;
};

BOOL CALLBACK countClass(HWND hwnd, LPARAM data) {
    auto* count = reinterpret_cast<Count*>(data);
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    if (std::wcscmp(name, count->className) == 0)
        ++count->count;
    return TRUE;
}

struct Shown {
    const wchar_t* className;
    bool all; // every one, or the first only
    std::vector<HWND> found;
};

BOOL CALLBACK findShown(HWND hwnd, LPARAM data) {
    auto* shown = reinterpret_cast<Shown*>(data);
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    if (std::wcscmp(name, shown->className) != 0 || !IsWindowVisible(hwnd))
        return TRUE;
    shown->found.push_back(hwnd);
    return shown->all ? TRUE : FALSE;
}

int printRects(const wchar_t* title, const wchar_t* className, bool all) {
    const HWND window = flowdriver::findTopLevelWindow(title);
    if (!window)
        return 1;
    Shown shown{className, all, {}};
    EnumChildWindows(window, &findShown, reinterpret_cast<LPARAM>(&shown));
    if (shown.found.empty())
        return 1;
    for (HWND found : shown.found) {
        RECT rect{};
        if (!GetWindowRect(found, &rect))
            return 1;
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    }
    return 0;
}

int printTopRect(const wchar_t* className) {
    Shown shown{className, false, {}};
    EnumWindows(&findShown, reinterpret_cast<LPARAM>(&shown));
    RECT rect{};
    if (shown.found.empty() || !GetWindowRect(shown.found.front(), &rect))
        return 1;
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

void printUtf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int countWindows(const wchar_t* title, const wchar_t* className) {
    const HWND window = flowdriver::findTopLevelWindow(title);
    if (!window)
        return 1;
    Count count{className};
    EnumChildWindows(window, &countClass, reinterpret_cast<LPARAM>(&count));
    std::printf("%d\n", count.count);
    return 0;
}

int printClipboard() {
    if (!OpenClipboard(nullptr))
        return 1;
    int result = 1;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            printUtf8(text);
            GlobalUnlock(data);
            result = 0;
        }
    }
    CloseClipboard();
    return result;
}

int redraw(const wchar_t* title) {
    const HWND window = flowdriver::findTopLevelWindow(title);
    if (!window)
        return 1;
    const UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
    return RedrawWindow(window, nullptr, nullptr, flags) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"count") == 0)
        return countWindows(argv[2], argv[3]);
    if (argc == 4 && std::wcscmp(argv[1], L"rect") == 0)
        return printRects(argv[2], argv[3], false);
    if (argc == 4 && std::wcscmp(argv[1], L"rects") == 0)
        return printRects(argv[2], argv[3], true);
    if (argc == 3 && std::wcscmp(argv[1], L"toprect") == 0)
        return printTopRect(argv[2]);
    if (argc == 2 && std::wcscmp(argv[1], L"clipboard") == 0)
        return printClipboard();
    if (argc == 3 && std::wcscmp(argv[1], L"redraw") == 0)
        return redraw(argv[2]);
    std::fprintf(stderr, "usage: window_driver count TITLE CLASS | rect[s] TITLE CLASS | toprect CLASS | clipboard | "
                         "redraw TITLE\n");
    return 2;
}
