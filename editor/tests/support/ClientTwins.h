// Two editors over two documents with the same text, in two shown windows: one keeps its
// client's size for an update and checks each kept answer against the window's, the other
// asks the window every time it wants the size (the plain path). The same edits, scrolls
// and changes of what the client is (the host and the editor resized or moved, the frame
// changed, a border or an edge put on or taken off, the host minimized, presets that wrap,
// number the lines or centre the text, distraction-free mode, font sizes, all of it also
// inside one update) go to both; compare() holds them side by side: no kept size went
// stale, and the bars, the clients' pixels and the views' scroll state are alike. Shared
// by the editor's tests and the client size fuzzer.
#pragma once
#include "corvel/document/FacePreset.h"
#include "corvel/editor/EditorContext.h"
#include "ScrollBarTwins.h"

#include <windows.h>

#include <string>

namespace edtest {

class ClientTwins {
public:
    // Frames no wider than this keep the two windows apart and whole on the smallest screen
    // the tests run on (1280 by 1024): pixels off the screen are not drawn, and would differ.
    static constexpr int MOST_WIDTH = 600;
    static constexpr int MOST_HEIGHT = 600;

    ClientTwins(corvel::DocumentControllerManager& controllers, int width, int height)
        : m_twins(controllers, width, height), m_width(width), m_height(height) {
        SetWindowPos(m_twins.host(1)->getHandle(), nullptr, MOST_WIDTH + 40, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (int i = 0; i < 2; ++i) {
            editor(i)->setScrollBarDrawDelay(0);
            editor(i)->setShiftOnScroll(true);
        }
        plain()->setClientSizing(corvel::Editor::CLIENT_ASKED);
        kept()->setClientSizing(corvel::Editor::CLIENT_CHECKED);
        m_savedFontSize = corvel::EditorContext::get().fallbackFontSize;
    }
    ~ClientTwins() { corvel::EditorContext::get().fallbackFontSize = m_savedFontSize; }
    ClientTwins(const ClientTwins&) = delete;
    ClientTwins& operator=(const ClientTwins&) = delete;

    corvel::Editor* plain() const { return m_twins.editor(0); }
    corvel::Editor* kept() const { return m_twins.editor(1); }
    corvel::Editor* editor(int i) const { return m_twins.editor(i); }
    ScrollBarTwins& edits() { return m_twins; }

    // Back to a plain view of the given size: no border nor edge, unwrapped and numbered,
    // the font the twins were made with.
    void reset(int width, int height) {
        for (int i = 0; i < 2; ++i) {
            HWND hwnd = editor(i)->getHandle();
            SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_BORDER));
            SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                              GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
        }
        frameChanged();
        resizeHost(width, height);
        setDistractionFree(false);
        applyPreset(false, true, false, 80);
        setFontSize(m_savedFontSize);
    }
    // The host resized and the editor laid out to fill it, as a window's layout does.
    void resizeHost(int width, int height) {
        m_width = clampWidth(width);
        m_height = clampHeight(height);
        for (int i = 0; i < 2; ++i) {
            SetWindowPos(m_twins.host(i)->getHandle(), nullptr, 0, 0, m_width, m_height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            editor(i)->setFrameRect(0, 0, m_width, m_height);
        }
        m_twins.settle();
    }
    // The editor alone given a frame inside the host (moved, resized or both).
    void placeEditor(int x, int y, int width, int height) {
        for (int i = 0; i < 2; ++i)
            editor(i)->setFrameRect(x, y, clampWidth(width), clampHeight(height));
        m_twins.settle();
    }
    // The editor's window told its frame changed, neither moved nor resized.
    void frameChanged() {
        for (int i = 0; i < 2; ++i)
            SetWindowPos(editor(i)->getHandle(), nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        m_twins.settle();
    }
    // A line border (WS_BORDER) or a sunken edge (WS_EX_CLIENTEDGE) put on or taken off.
    void toggleBorder(bool edge) {
        for (int i = 0; i < 2; ++i) {
            HWND hwnd = editor(i)->getHandle();
            const int index = edge ? GWL_EXSTYLE : GWL_STYLE;
            const LONG_PTR bit = edge ? WS_EX_CLIENTEDGE : WS_BORDER;
            SetWindowLongPtrW(hwnd, index, GetWindowLongPtrW(hwnd, index) ^ bit);
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        m_twins.settle();
    }
    // The host minimized, units inserted while it is, and the host shown again.
    void minimizeAndRestore(int32_t offset, const std::wstring& text) {
        for (int i = 0; i < 2; ++i)
            ShowWindow(m_twins.host(i)->getHandle(), SW_MINIMIZE);
        m_twins.settle();
        m_twins.insert(offset, text);
        for (int i = 0; i < 2; ++i)
            ShowWindow(m_twins.host(i)->getHandle(), SW_SHOWNOACTIVATE);
        m_twins.settle();
    }
    void applyPreset(bool wrap, bool lineNumbers, bool center, int32_t boundary) {
        corvel::FacePreset preset = m_twins.controller(0)->getFacePreset();
        preset.wordWrap = wrap;
        preset.gutterLineNumbers = lineNumbers;
        preset.center = center;
        preset.boundary = boundary;
        for (int i = 0; i < 2; ++i)
            editor(i)->applyFacePreset(preset);
        m_twins.settle();
    }
    void setDistractionFree(bool on) {
        for (int i = 0; i < 2; ++i)
            editor(i)->setDistractionFree(on);
        m_twins.settle();
    }
    void setFontSize(int points) {
        corvel::EditorContext::get().fallbackFontSize = points;
        for (int i = 0; i < 2; ++i)
            editor(i)->onFontChanged();
        m_twins.settle();
    }
    // Within one update of each editor, as a replace of every match makes one: units
    // inserted, the editor given a new frame, units removed, a bar scrolled.
    void editAroundResize(int32_t offset, const std::wstring& text, int width, int height, int32_t removed,
                          int scroll) {
        for (int i = 0; i < 2; ++i) {
            corvel::Editor* view = editor(i);
            corvel::DocumentController& c = *m_twins.controller(i);
            view->beginUpdate();
            c.beginEdit(corvel::DocumentController::EDIT_WRITE);
            const int32_t at = ScrollBarTwins::clampOffset(c, offset);
            c.insertAt(at, static_cast<int32_t>(text.size()), text.data());
            c.endEdit();
            view->setFrameRect(0, 0, clampWidth(width), clampHeight(height));
            c.beginEdit(corvel::DocumentController::EDIT_WRITE);
            const int32_t from = ScrollBarTwins::clampOffset(c, offset / 2);
            const int32_t n = std::min(removed, c.getTextLength() - from);
            if (n > 0)
                c.removeAt(n, from);
            c.endEdit();
            SendMessageW(view->getHandle(), WM_VSCROLL, MAKEWPARAM(scroll, 0), 0);
            view->endUpdate();
        }
        m_twins.settle();
    }

    // One operation chosen and shaped by the numbers next() gives (each below 256): what
    // was done, for a report.
    template <class Next>
    std::string step(Next next) {
        const unsigned op = next();
        const int32_t length = m_twins.controller(0)->getTextLength();
        const unsigned high = next();
        const int32_t at = static_cast<int32_t>((high << 8 | next()) % static_cast<unsigned>(length + 1));
        const int width = 40 + static_cast<int>(next() * 3);
        const int height = 20 + static_cast<int>(next() * 2);
        switch (op % 16) {
        case 0:
            resizeHost(width, height);
            return "host resized to " + std::to_string(width) + "x" + std::to_string(height);
        case 1: {
            const int x = static_cast<int>(next() % 40);
            placeEditor(x, x / 2, width, height);
            return "editor placed at " + std::to_string(x) + " in " + std::to_string(width) + "x" +
                   std::to_string(height);
        }
        case 2: {
            // Moved only: the size it has.
            const int x = static_cast<int>(next() % 40);
            RECT frame;
            GetWindowRect(plain()->getHandle(), &frame);
            placeEditor(x, x / 3, frame.right - frame.left, frame.bottom - frame.top);
            return "editor moved to " + std::to_string(x);
        }
        case 3:
            frameChanged();
            return "frame changed";
        case 4:
            toggleBorder((op & 16) != 0);
            return (op & 16) ? "edge toggled" : "border toggled";
        case 5:
            minimizeAndRestore(at, std::wstring(1 + next() % 40, (op & 16) ? L'\n' : L'm'));
            return "minimized and restored";
        case 6:
            applyPreset((op & 16) != 0, (op & 32) != 0, (op & 64) != 0, 16 + static_cast<int32_t>(next() % 100));
            return "preset wrap " + std::to_string((op >> 4) & 1) + " numbers " + std::to_string((op >> 5) & 1) +
                   " centre " + std::to_string((op >> 6) & 1);
        case 7:
            setDistractionFree((op & 16) != 0);
            return "distraction-free " + std::to_string((op >> 4) & 1);
        case 8: {
            const int points = 6 + static_cast<int>(next() % 20);
            setFontSize(points);
            return "font size " + std::to_string(points);
        }
        case 9: {
            const int32_t removed = static_cast<int32_t>(next() % 200);
            editAroundResize(at, std::wstring(1 + next() % 30, (op & 16) ? L'\n' : L'q'), width, height, removed,
                             (op & 32) ? SB_PAGEDOWN : SB_LINEDOWN);
            return "edits around a resize";
        }
        case 10:
            m_twins.insert(at, std::wstring(1 + next() % 8, L'\n'));
            return "lines added";
        case 11:
            m_twins.remove(at, static_cast<int32_t>(1 + next() % 120));
            return "text removed";
        case 12:
            m_twins.insert(at, std::wstring(1 + next() % 150, L'w'));
            return "a line lengthened";
        case 13:
            m_twins.typeAt(static_cast<int32_t>(next() % 64), static_cast<int32_t>(next() % 100),
                           std::wstring(1 + next() % 12, static_cast<wchar_t>(L'k' + op % 8)));
            return "keys typed";
        case 14:
            m_twins.scroll((op & 16) != 0, (op & 32) ? SB_PAGEDOWN : SB_LINEDOWN);
            return "scrolled down";
        default:
            m_twins.scroll((op & 16) != 0, (op & 32) ? SB_TOP : SB_LINEUP);
            return "scrolled up";
        }
    }

    // Empty when no kept size went stale and the two editors show the same: bars, pixels,
    // the top row, the columns scrolled, the page, the gutter and the padding; else what
    // differs.
    std::string compare() {
        if (kept()->getStaleClientAnswers() != 0)
            return "a kept client size differed from the window's " +
                   std::to_string(kept()->getStaleClientAnswers()) + " times";
        const std::string shown = m_twins.compare();
        if (!shown.empty())
            return shown;
        const corvel::Editor& a = *plain();
        const corvel::Editor& b = *kept();
        const struct {
            const char* name;
            int32_t plain, kept;
        } values[] = {
            {"top line", a.getTopIterator().line, b.getTopIterator().line},
            {"top row", a.getTopIterator().subLine, b.getTopIterator().subLine},
            {"bottom line", a.getBottomIterator().line, b.getBottomIterator().line},
            {"bottom row", a.getBottomIterator().subLine, b.getBottomIterator().subLine},
            {"columns scrolled", a.getHorizontalColumn(), b.getHorizontalColumn()},
            {"rows shown", a.getVisibleRows(), b.getVisibleRows()},
            {"columns shown", a.getVisibleColumns(), b.getVisibleColumns()},
            {"horizontal range", a.getHorizontalRange(), b.getHorizontalRange()},
            {"gutter width", a.getGutterWidth(), b.getGutterWidth()},
            {"left padding", a.getLeftPadding(), b.getLeftPadding()},
        };
        for (const auto& value : values)
            if (value.plain != value.kept)
                return std::string(value.name) + ": plain " + std::to_string(value.plain) + ", kept " +
                       std::to_string(value.kept);
        return std::string();
    }

private:
    static int clampWidth(int width) { return std::max(0, std::min(width, MOST_WIDTH)); }
    static int clampHeight(int height) { return std::max(0, std::min(height, MOST_HEIGHT)); }

    ScrollBarTwins m_twins;
    int m_width, m_height;
    int m_savedFontSize = 0;
};

} // namespace edtest
