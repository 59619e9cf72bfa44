// The start-up benchmark's baseline: the least a Win32 program does to show text. A window
// class, a window, a paint of a few lines of text and its message loop, built as a GUI
// program of its own with the same static run-time as corvel.exe, so that both starts pay
// for loading a program, its libraries and a first picture, and nothing else is compared.
#include <windows.h>

namespace {

const wchar_t CLASS_NAME[] = L"StartupBenchMinimal";

// As many lines as the benchmark's C file, so that the painted ink is alike.
const wchar_t* const LINES[] = {
    L"/* The file the user comes back to. */",
    L"#include <stdio.h>",
    L"",
    L"static const char *greeting = \"hello, world\";",
    L"",
    L"int main(int argc, char **argv) {",
    L"    // one line per argument",
    L"    for (int i = 0; i < argc; ++i)",
    L"        printf(\"%s %d\\n\", argv[i], 42);",
    L"    return 0;",
    L"}",
};

void paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int y = 4;
    for (const wchar_t* line : LINES) {
        TextOutW(dc, 100, y, line, lstrlenW(line));
        y += 17;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = CLASS_NAME;
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND window = CreateWindowExW(0, CLASS_NAME, L"Minimal", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 32, 32, 700, 433,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, show == SW_HIDE ? SW_SHOW : show);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
