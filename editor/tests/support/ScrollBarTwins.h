// Two editors over two documents with the same text, in two shown windows of the same size:
// one draws every change of its scroll bars at once and repaints its whole client when it
// scrolls (the plain path), the other lets a bar whose thumb alone moved with its range, or
// with the caret an edit moved, wait for a pause, and moves its pixels when it scrolls
// sideways. The same edits and scrolls go to both; compare() first draws what waits, then
// holds the two editors side by side: their bars' values and pixels and their clients'
// pixels as the windows show them. Shared by the editor's tests and
// the scroll bar fuzzer.
#pragma once
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/Editor.h"
#include "corvel/ui/afWidget.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace edtest {

class TwinHost : public corvel::afWidget {
public:
    TwinHost(int x, int width, int height) : corvel::afWidget(nullptr), m_x(x), m_width(width), m_height(height) {
        afViewPlatform::create();
    }
    bool buildSeed(Seed& seed) override {
        static bool registered = false;
        corvel::afWindowClass windowClass;
        windowClass.className = L"corvelTwinHost";
        windowClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
        registerClass(windowClass, registered);
        seed.className = L"corvelTwinHost";
        seed.style = WS_POPUP;
        seed.x = m_x;
        seed.y = 0;
        seed.width = m_width;
        seed.height = m_height;
        return true;
    }

private:
    int m_x, m_width, m_height;
};

class ScrollBarTwins {
public:
    // Each editor in a window of its own: a shown window holds what was drawn into it.
    ScrollBarTwins(corvel::DocumentControllerManager& controllers, int width, int height)
        : m_controllers(controllers), m_width(width), m_height(height) {
        for (int i = 0; i < 2; ++i) {
            m_hosts[i] = new TwinHost(i * (width + 20), width, height);
            ShowWindow(m_hosts[i]->getHandle(), SW_SHOWNA);
            m_editors[i] = corvel::Editor::create(m_hosts[i], 0);
            m_editors[i]->setFrameRect(0, 0, width, height);
            m_controllersOf[i] = controllers.createUntitledDocument();
            m_controllersOf[i]->setEditor(m_editors[i]);
        }
        plain()->setScrollBarDrawDelay(0);
        plain()->setShiftOnScroll(false);
    }
    ~ScrollBarTwins() {
        for (int i = 0; i < 2; ++i) {
            m_controllersOf[i]->setEditor(nullptr);
            delete m_hosts[i];
            m_controllers.destroyController(m_controllersOf[i]);
        }
    }
    ScrollBarTwins(const ScrollBarTwins&) = delete;
    ScrollBarTwins& operator=(const ScrollBarTwins&) = delete;

    corvel::Editor* plain() const { return m_editors[0]; }
    corvel::Editor* waiting() const { return m_editors[1]; }
    corvel::DocumentController* controller(int i) const { return m_controllersOf[i]; }
    corvel::Editor* editor(int i) const { return m_editors[i]; }
    TwinHost* host(int i) const { return m_hosts[i]; }

    void setText(const std::wstring& text) {
        for (corvel::DocumentController* c : m_controllersOf)
            c->setText(text);
        settle();
    }
    // Units inserted at an offset (clamped to the text) of both documents, the caret after them.
    void insert(int32_t offset, const std::wstring& text) {
        for (corvel::DocumentController* c : m_controllersOf) {
            const int32_t at = clampOffset(*c, offset);
            c->beginEdit(corvel::DocumentController::EDIT_WRITE);
            c->insertAt(at, static_cast<int32_t>(text.size()), text.data());
            c->endEdit();
        }
        settle();
    }
    void remove(int32_t offset, int32_t count) {
        for (corvel::DocumentController* c : m_controllersOf) {
            const int32_t at = clampOffset(*c, offset);
            const int32_t n = std::min(count, c->getTextLength() - at);
            if (n <= 0)
                continue;
            c->beginEdit(corvel::DocumentController::EDIT_WRITE);
            c->removeAt(n, at);
            c->endEdit();
        }
        settle();
    }
    // Characters typed into both windows at a column of a line (both clamped), as a user
    // types them.
    void typeAt(int32_t line, int32_t column, const std::wstring& keys) {
        for (int i = 0; i < 2; ++i) {
            corvel::DocumentController& c = *m_controllersOf[i];
            const int32_t target = std::min(line, c.getLineCount() - 1);
            c.beginEdit(corvel::DocumentController::EDIT_READ);
            const corvel::TextPosition end(target, std::min(column, c.getLineTextLength(target)));
            c.getSelection()->select(end, end, 1, corvel::Selection::ID_START_OVER);
            c.endEdit();
            for (wchar_t key : keys)
                SendMessageW(m_editors[i]->getHandle(), WM_CHAR, key, 1);
        }
        settle();
    }
    // A scroll bar request (SB_LINEDOWN ...) sent to both windows.
    void scroll(bool vertical, int request) {
        for (corvel::Editor* editor : m_editors)
            SendMessageW(editor->getHandle(), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(request, 0), 0);
        settle();
    }

    // Empty when the waiting editor, once it has drawn what waits, shows its bars as the
    // plain one does: the same values, the same look, the same pixels; else what differs.
    std::string compare() {
        waiting()->drawWaitingScrollBars();
        settle();
        for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
            const char* name = bar == SB_VERT ? "vertical" : "horizontal";
            SCROLLINFO info[2];
            for (int i = 0; i < 2; ++i) {
                info[i] = SCROLLINFO{};
                info[i].cbSize = sizeof(SCROLLINFO);
                info[i].fMask = SIF_ALL;
                GetScrollInfo(m_editors[i]->getHandle(), bar, &info[i]);
            }
            if (info[0].nMin != info[1].nMin || info[0].nMax != info[1].nMax || info[0].nPage != info[1].nPage ||
                info[0].nPos != info[1].nPos)
                return std::string(name) + " bar values: plain " + describe(info[0]) + ", waiting " + describe(info[1]);
            const std::string pixels = comparePixels(bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL);
            if (!pixels.empty())
                return std::string(name) + " bar " + pixels;
        }
        const std::string text = comparePixels(OBJID_CLIENT);
        return text.empty() ? text : "client " + text;
    }

    // Runs what the windows were sent and paints what waits.
    void settle() {
        MSG msg;
        for (int round = 0; round < 8; ++round) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            for (corvel::Editor* editor : m_editors)
                UpdateWindow(editor->getHandle());
        }
    }
    static int32_t clampOffset(corvel::DocumentController& c, int32_t offset) {
        return std::max(0, std::min(offset, c.getTextLength()));
    }

private:
    static std::string describe(const SCROLLINFO& info) {
        return "[" + std::to_string(info.nMin) + ".." + std::to_string(info.nMax) + " page " +
               std::to_string(info.nPage) + " pos " + std::to_string(info.nPos) + "]";
    }
    // The bar's pixels in each window, read back from what the window shows.
    std::string comparePixels(LONG object) {
        std::vector<uint32_t> shots[2];
        RECT bars[2];
        for (int i = 0; i < 2; ++i) {
            HWND hwnd = m_editors[i]->getHandle();
            if (object == OBJID_CLIENT) {
                RECT window;
                GetWindowRect(hwnd, &window);
                GetClientRect(hwnd, &bars[i]);
                MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&bars[i]), 2);
                OffsetRect(&bars[i], -window.left, -window.top);
                shots[i] = capture(hwnd, bars[i]);
                continue;
            }
            SCROLLBARINFO info{};
            info.cbSize = sizeof(info);
            if (!GetScrollBarInfo(hwnd, object, &info))
                return "has no bar information";
            RECT window;
            GetWindowRect(hwnd, &window);
            bars[i] = info.rcScrollBar;
            OffsetRect(&bars[i], -window.left, -window.top);
            if (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))
                bars[i] = RECT{0, 0, 0, 0};
            shots[i] = capture(hwnd, bars[i]);
        }
        if (!EqualRect(&bars[0], &bars[1]))
            return "rectangles differ";
        if (shots[0] != shots[1]) {
            const size_t width = static_cast<size_t>(bars[0].right - bars[0].left);
            for (size_t p = 0; p < shots[0].size(); ++p)
                if (shots[0][p] != shots[1][p])
                    return "pixels differ first at (" + std::to_string(p % width) + ", " + std::to_string(p / width) +
                           ")";
        }
        return std::string();
    }
    static std::vector<uint32_t> capture(HWND hwnd, const RECT& area) {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        if (width <= 0 || height <= 0)
            return std::vector<uint32_t>();
        BITMAPINFO bitmap{};
        bitmap.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bitmap.bmiHeader.biWidth = width;
        bitmap.bmiHeader.biHeight = -height;
        bitmap.bmiHeader.biPlanes = 1;
        bitmap.bmiHeader.biBitCount = 32;
        bitmap.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP dib = CreateDIBSection(nullptr, &bitmap, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        HDC window = GetWindowDC(hwnd);
        BitBlt(memory, 0, 0, width, height, window, area.left, area.top, SRCCOPY);
        ReleaseDC(hwnd, window);
        GdiFlush();
        const uint32_t* pixels = static_cast<const uint32_t*>(bits);
        std::vector<uint32_t> shot(pixels, pixels + static_cast<size_t>(width) * height);
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        return shot;
    }

    corvel::DocumentControllerManager& m_controllers;
    int m_width, m_height;
    TwinHost* m_hosts[2] = {};
    corvel::Editor* m_editors[2] = {};
    corvel::DocumentController* m_controllersOf[2] = {};
};

} // namespace edtest
