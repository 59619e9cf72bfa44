#include "corvel/document/FacePresetManager.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afCanvasRegion.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDataObjectText.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afDropTarget.h"
#include "support/EditorFixture.h"
#include "support/EditorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

using corvel::Editor;
using corvel::EditorPositionMap;
using corvel::Selection;
using corvel::TextPosition;

namespace {

class EditorTest : public edtest::EditorFixture {};

TEST_F(EditorTest, CreatesItsWindowClassAndStyle) {
    // A bound editor's empty horizontal range takes its scroll bar away: look at a fresh one.
    Editor* fresh = Editor::create(host, 0);
    HWND hwnd = fresh->getHandle();
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    EXPECT_STREQ(L"CorvelEditor", name);
    EXPECT_EQ(0x50310000u, static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_STYLE)) & 0x50310000u);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(L"Editor", title);
    EXPECT_STREQ(L"ui.editor", fresh->getTypeName());
    EXPECT_EQ(nullptr, fresh->getDocumentController());
    EXPECT_EQ(controller, editor->getDocumentController());
    EXPECT_EQ(0, GetWindowLongW(editor->getHandle(), GWL_EXSTYLE) & (WS_EX_CLIENTEDGE));
    Editor* edged = Editor::create(host, Editor::BORDER_CLIENT_EDGE);
    EXPECT_EQ(WS_EX_CLIENTEDGE, GetWindowLongW(edged->getHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    Editor* lined = Editor::create(host, Editor::BORDER_LINE);
    EXPECT_EQ(WS_BORDER, GetWindowLongW(lined->getHandle(), GWL_STYLE) & WS_BORDER);
}

TEST_F(EditorTest, PageCountsWholeRowsAndColumnsBesideTheGutter) {
    RECT r = client();
    EXPECT_EQ(r.bottom / ROW, editor->getVisibleRows());
    EXPECT_EQ((r.right - editor->getGutterWidth()) / CELL, editor->getVisibleColumns());
}

TEST_F(EditorTest, PaintsTextRowsAndBlankRowsBelowTheLastLine) {
    setText(L"abc\nxyz");
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    const int left = editor->getTextLeft();
    // Row 0 holds the caret: its background is the current-line colour.
    const COLORREF background = shot->pixel(left + 10 * CELL, ROW / 2);
    EXPECT_EQ(shot->pixel(left + 10 * CELL, ROW + ROW / 2), shot->pixel(left + 10 * CELL, 5 * ROW + 5));
    // Glyph boxes of the made face cover each cell's centre.
    EXPECT_NE(background, shot->pixel(left + CELL / 2, ROW / 2));
    EXPECT_NE(background, shot->pixel(left + 2 * CELL + CELL / 2, ROW + ROW / 2));
    EXPECT_EQ(background, shot->pixel(left + 5 * CELL + CELL / 2, ROW / 2));
    // Nothing is left unpainted.
    EXPECT_EQ(0, shot->count(RGB(1, 2, 3)));
}

TEST_F(EditorTest, GutterDigitsFollowTheLineCountPlusOne) {
    struct Case {
        int lines;
        int digits;
    };
    const Case cases[] = {{1, 2}, {9, 2}, {98, 2}, {99, 3}, {998, 3}, {999, 4}};
    for (const Case& c : cases) {
        std::wstring all;
        for (int i = 1; i < c.lines; ++i)
            all += L"\n";
        setText(all);
        EXPECT_EQ(c.lines, editor->getLineCount());
        EXPECT_EQ(c.digits, editor->getDigitCount()) << c.lines << " lines";
    }
}

TEST_F(EditorTest, GutterWithoutNumbersIs22PixelsWide) {
    corvel::FacePreset preset = controller->getFacePreset();
    preset.gutterLineNumbers = false;
    editor->applyFacePreset(preset);
    EXPECT_EQ(22, editor->getGutterWidth());
    EXPECT_EQ(0, editor->getDigitCount());
    preset.gutterLineNumbers = true;
    editor->applyFacePreset(preset);
    EXPECT_GT(editor->getGutterWidth(), 22 + 2 * Editor::NUMBER_PADDING);
}

TEST_F(EditorTest, TypedCharactersAreInsertedAndControlCodesIgnored) {
    setText(L"ab");
    setCaret(0, 1);
    SendMessageW(editor->getHandle(), WM_CHAR, L'x', 0);
    SendMessageW(editor->getHandle(), WM_CHAR, 8, 0);
    SendMessageW(editor->getHandle(), WM_CHAR, 31, 0);
    EXPECT_EQ(L"axb", text());
    EXPECT_EQ(TextPosition(0, 2), caret());
}

TEST_F(EditorTest, MoveCaretKeepsTheDesiredXOverRowMovesOnly) {
    setText(L"abcdef\nab\nabcdef");
    setCaret(0, 5);
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::ROW_DOWN, 0);
    EXPECT_EQ(1, caret().line);
    EXPECT_EQ(2, caret().offset);
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::ROW_DOWN, 0);
    EXPECT_EQ(TextPosition(2, 5), caret());
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::CHAR_LEFT, 0);
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::ROW_UP, 0);
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::ROW_UP, 0);
    EXPECT_EQ(TextPosition(0, 4), caret());
    EXPECT_EQ(4 * CELL, editor->getCaret().getDesiredX());
}

TEST_F(EditorTest, SelectingMovesExtendFromTheAnchor) {
    setText(L"hello world");
    setCaret(0, 0);
    editor->moveCaret(Selection::ID_NORMAL, EditorPositionMap::WORD_RIGHT, 0);
    editor->moveCaret(Selection::ID_NORMAL, EditorPositionMap::CHAR_RIGHT, 0);
    EXPECT_EQ(TextPosition(0, 0), selection()->getAnchor());
    EXPECT_EQ(6, caret().offset);
    EXPECT_FALSE(selection()->isEmpty());
}

TEST_F(EditorTest, ScrollBarsCoverTheLinesAndAPage) {
    std::wstring all;
    for (int i = 0; i < 100; ++i)
        all += std::wstring(i % 50, L'x') + L"\n";
    setText(all);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(editor->getHandle(), SB_VERT, &info));
    EXPECT_EQ(0, info.nMin);
    EXPECT_EQ(101 + editor->getVisibleRows() - 1, info.nMax);
    EXPECT_EQ(static_cast<UINT>(editor->getVisibleRows()), info.nPage);
    EXPECT_TRUE(editor->scrollTo(0, 40, 0, false));
    EXPECT_FALSE(editor->scrollTo(0, 40, 0, false));
    ASSERT_TRUE(GetScrollInfo(editor->getHandle(), SB_VERT, &info));
    EXPECT_EQ(40, info.nPos);
    SendMessageW(editor->getHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(41, editor->getTopIterator().line);
    SendMessageW(editor->getHandle(), WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(41 - editor->getVisibleRows(), editor->getTopIterator().line);
    SendMessageW(editor->getHandle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(0, editor->getTopIterator().line);
}

// The vertical range ends a page past the last line: nMax = lines + rows - 1, page = rows,
// rows counting whole rows of the client area that the horizontal bar leaves.
TEST_F(EditorTest, TheVerticalRangeAndPageFollowTheLinesAndWholeRows) {
    struct Case {
        int lines;
        int lineLength; // past the page's width: the horizontal bar is shown
        int clientHeight;
        int rows;
    };
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    // The widest line seen stays for the view: the wide cases come last.
    const Case cases[] = {
        {1, 10, 5 * ROW, 5},      {200, 10, 23 * ROW, 23},      {200, 10, 23 * ROW + ROW - 1, 23},
        {200, 200, 23 * ROW, 23}, {200, 200, 23 * ROW - 1, 22},
    };
    for (const Case& c : cases) {
        std::wstring all;
        for (int i = 0; i < c.lines - 1; ++i)
            all += std::wstring(c.lineLength, L'x') + L"\n";
        all += std::wstring(c.lineLength, L'x');
        setText(all);
        const bool wide = c.lineLength * CELL > hostWidth;
        editor->setFrameRect(0, 0, hostWidth, c.clientHeight + (wide ? bar : 0));
        // Lines are measured as they are painted: the horizontal bar comes with the first paint.
        paint();
        editor->scrollTo(0, 0, 0, true);
        pump();
        const std::string what = std::to_string(c.lines) + " lines of " + std::to_string(c.lineLength) + ", client " +
                                 std::to_string(c.clientHeight);
        ASSERT_EQ(c.clientHeight, client().bottom) << what;
        EXPECT_EQ(c.rows, editor->getVisibleRows()) << what;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(editor->getHandle(), SB_VERT, &info)) << what;
        EXPECT_EQ(0, info.nMin) << what;
        EXPECT_EQ(c.lines + c.rows - 1, info.nMax) << what;
        EXPECT_EQ(static_cast<UINT>(c.rows), info.nPage) << what;
    }
}

// Caught: when the horizontal bar went away the client gained a row, but the vertical
// page and range stayed those of the smaller client (23 rows shown, page 22).
TEST_F(EditorTest, TheVerticalPageFollowsTheHorizontalBarComingAndGoing) {
    struct Case {
        const char* what;
        int width;     // of the editor's frame
        bool barShown; // the horizontal bar after the change
    };
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    const int wide = 2 * 200 * CELL;
    const int frameHeight = 22 * ROW + ROW - bar / 2 + bar; // the bar's height crosses a row
    const Case cases[] = {
        {"narrow: the bar shown", hostWidth, true},
        {"widened past the widest line: the bar goes", wide, false},
        {"narrowed again: the bar comes back", hostWidth, true},
        {"widened once more", wide, false},
    };
    std::wstring all;
    for (int i = 0; i < 199; ++i)
        all += std::wstring(200, L'x') + L"\n";
    all += std::wstring(200, L'x');
    setText(all);
    editor->setFrameRect(0, 0, hostWidth, frameHeight);
    paint(); // lines are measured as they are painted: the widest line comes with it
    pump();
    for (const Case& c : cases) {
        editor->setFrameRect(0, 0, c.width, frameHeight);
        pump();
        const bool shown = (GetWindowLongW(editor->getHandle(), GWL_STYLE) & WS_HSCROLL) != 0;
        EXPECT_EQ(c.barShown, shown) << c.what;
        const int rows = client().bottom / ROW;
        EXPECT_EQ(rows, editor->getVisibleRows()) << c.what;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(editor->getHandle(), SB_VERT, &info)) << c.what;
        EXPECT_EQ(200 + rows - 1, info.nMax) << c.what;
        EXPECT_EQ(static_cast<UINT>(rows), info.nPage) << c.what;
    }
}

TEST_F(EditorTest, TheCaretFollowsThePageAScrollBarGoingAwayMoved) {
    // Widened at the end of the text, the window loses its horizontal bar once the widest
    // line fits: the client grows by a row from inside the update, and the view is pulled
    // back by that row after the caret was placed.
    std::wstring all;
    for (int i = 0; i < 60; ++i)
        all += L"line " + std::to_wstring(i) + L"\n";
    all += std::wstring(70, L'q') + L"\nend";
    setText(all);
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    const int frameHeight = 10 * ROW + ROW - bar / 2 + bar; // the bar's height crosses a row
    editor->setFrameRect(0, 0, hostWidth, frameHeight);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    SetFocus(hwnd);
    pump();
    ASSERT_TRUE(editor->hasFocus());
    editor->scrollTo(0, 50, 0, true);
    paint(); // lines are measured as they are painted: the widest line comes with it
    editor->scrollTo(0, 50, 0, true);
    pump();
    ASSERT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_HSCROLL) << "the widest line fits already";
    setCaret(61, 3);
    pump();
    const int32_t top = editor->getTopIterator().line;
    ASSERT_EQ(61, top + editor->getVisibleRows() - 1) << "the last line is not at the bottom";
    editor->setFrameRect(0, 0, 2 * 70 * CELL, frameHeight);
    ASSERT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_HSCROLL) << "the horizontal bar stayed";
    EXPECT_EQ(top - 1, editor->getTopIterator().line) << "the view was not pulled back by the row the bar left";
    POINT expected{};
    ASSERT_TRUE(editor->positionToPoint(caret(), expected));
    POINT actual{};
    GetCaretPos(&actual);
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    SetFocus(window.handle());
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorTest, InsertingLinesAboveTheTopKeepsTheSameTextInView) {
    std::wstring all;
    for (int i = 0; i < 60; ++i)
        all += L"line\n";
    setText(all);
    editor->scrollTo(0, 30, 0, false);
    editor->setFollowCaret(false);
    setCaret(2, 0);
    controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
    controller->insertString(L"a\nb\nc\n");
    controller->endEdit();
    EXPECT_EQ(33, editor->getTopIterator().line);
}

// The view follows a caret an edit moved once the edit ends (after its parse): below the view
// (line breaks typed at its last row), above it (an undo of an edit the view scrolled away
// from) and past the columns shown (a long word typed).
TEST_F(EditorTest, TheViewFollowsTheCaretAnEditMoved) {
    std::wstring all;
    for (int i = 0; i < 60; ++i)
        all += L"line " + std::to_wstring(i) + L"\n";
    setText(all);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    pump();
    const int32_t rows = editor->getVisibleRows();
    ASSERT_GT(rows, 3);
    RECT area{};
    GetClientRect(editor->getHandle(), &area);
    auto shown = [&]() {
        POINT at{};
        if (!editor->positionToPoint(caret(), at))
            return false;
        const int32_t top = editor->getTopIterator().line;
        return caret().line >= top && caret().line < top + rows && at.x >= 0 && at.x < area.right;
    };
    auto type = [&](const std::wstring& text) {
        controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
        controller->insertString(text);
        controller->endEdit();
    };
    setCaret(rows - 1, 4);
    ASSERT_TRUE(shown());
    type(L"\n\n");
    EXPECT_EQ(rows + 1, caret().line);
    EXPECT_TRUE(shown()) << "below the view";
    editor->scrollTo(0, 40, 0, false);
    setCaret(50, 0);
    controller->undo();
    EXPECT_EQ(rows - 1, caret().line);
    EXPECT_TRUE(shown()) << "above the view";
    type(std::wstring(400, L'w'));
    EXPECT_TRUE(shown()) << "past the columns shown";
    EXPECT_GT(editor->getHorizontalColumn(), 0);
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorTest, RebindingRestoresEachControllersViewState) {
    std::wstring all;
    for (int i = 0; i < 80; ++i)
        all += L"x\n";
    setText(all);
    // The caret is brought into view at binding: it stays where the view was.
    setCaret(30, 0);
    editor->scrollTo(0, 25, 0, false);
    corvel::DocumentController* other = controllers->createUntitledDocument();
    other->setEditor(editor);
    EXPECT_EQ(other, editor->getDocumentController());
    EXPECT_EQ(nullptr, controller->getEditor());
    EXPECT_EQ(0, editor->getTopIterator().line);
    controller->setEditor(editor);
    EXPECT_EQ(25, editor->getTopIterator().line);
}

// Caught: the view state was kept by the editor, so a controller shown in another editor
// started at the top, and the horizontal offset was lost on rebinding.
TEST_F(EditorTest, EachControllerKeepsItsViewStateAcrossRebinding) {
    std::wstring all;
    for (int i = 0; i < 80; ++i)
        all += std::wstring(100, L'x') + L"\n";
    setText(all);
    // The caret is brought into view at binding: it stays inside the view.
    setCaret(30, 20);
    ASSERT_TRUE(editor->scrollTo(7, 25, 0, false));
    ASSERT_EQ(7, editor->getHorizontalColumn());
    corvel::DocumentController* other = controllers->createUntitledDocument();
    other->setText(L"short\ntext");
    Editor* second = Editor::create(host, 0);
    second->setFrameRect(0, 0, hostWidth, hostHeight);

    struct Case {
        const char* what;
        Editor* to;
        bool otherFirst; // the other controller is shown there in between
    };
    const Case cases[] = {
        {"another controller and back", editor, true},
        {"moved to another editor", second, false},
        {"moved back to the first editor", editor, false},
        {"another controller and back in the second editor", second, true},
    };
    for (const Case& c : cases) {
        if (c.otherFirst) {
            other->setEditor(c.to);
            EXPECT_EQ(0, c.to->getTopIterator().line) << c.what;
            EXPECT_EQ(0, c.to->getHorizontalColumn()) << c.what;
        }
        controller->setEditor(c.to);
        ASSERT_EQ(controller, c.to->getDocumentController()) << c.what;
        EXPECT_EQ(25, c.to->getTopIterator().line) << c.what;
        EXPECT_EQ(7, c.to->getHorizontalColumn()) << c.what;
    }
}

TEST_F(EditorTest, FocusMakesTheCommandHandlerLiveAndShowsTheCaret) {
    setText(L"abc");
    ShowWindow(host->getHandle(), SW_SHOWNA);
    SetFocus(editor->getHandle());
    pump();
    ASSERT_TRUE(editor->hasFocus());
    EXPECT_TRUE(editor->getCaret().isActive());
    EXPECT_TRUE(editor->getCaret().isShown());
    setCaret(0, 2);
    POINT point{};
    GetCaretPos(&point);
    EXPECT_EQ(editor->getTextLeft() + 2 * CELL, point.x);
    EXPECT_EQ(0, point.y);
    SetFocus(window.handle());
    pump();
    EXPECT_FALSE(editor->getCaret().isActive());
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorTest, UnboundEditorHandlesNothing) {
    controller->setEditor(nullptr);
    EXPECT_EQ(nullptr, editor->getDocumentController());
    SendMessageW(editor->getHandle(), WM_CHAR, L'x', 0);
    editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::CHAR_RIGHT, 0);
    EXPECT_FALSE(editor->scrollTo(3, 3, 0, true));
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    EXPECT_EQ(L"", text());
}

} // namespace

namespace {

// While it lives, the editor's window paints into the given canvas instead of the screen.
class PaintsInto {
public:
    PaintsInto(corvel::Editor& editor, corvel::afCanvas& canvas) : m_hwnd(editor.getHandle()) {
        s_editor = &editor;
        s_canvas = &canvas;
        s_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintsInto::procedure)));
    }
    ~PaintsInto() {
        SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous));
        s_editor = nullptr;
        s_canvas = nullptr;
    }
    PaintsInto(const PaintsInto&) = delete;
    PaintsInto& operator=(const PaintsInto&) = delete;

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        try {
            if (message == WM_PAINT && s_editor && s_canvas) {
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                std::unique_ptr<corvel::afCanvasRegion> region =
                    corvel::afCanvasRegion::create(CreateRectRgnIndirect(&paint.rcPaint));
                s_editor->onDraw(s_canvas, region.get());
                EndPaint(hwnd, &paint);
                return 0;
            }
        } catch (...) {
            ADD_FAILURE() << "painting threw";
            return 0;
        }
        return CallWindowProcW(s_previous, hwnd, message, wParam, lParam);
    }

    HWND m_hwnd;
    static corvel::Editor* s_editor;
    static corvel::afCanvas* s_canvas;
    static WNDPROC s_previous;
};

corvel::Editor* PaintsInto::s_editor = nullptr;
corvel::afCanvas* PaintsInto::s_canvas = nullptr;
WNDPROC PaintsInto::s_previous = nullptr;

class EditorViewTest : public edtest::EditorFixture {
protected:
    // A line of at least `length` units made of pieces picked at random, after a short line
    // and before `after`, shown wrapped.
    void showWrappedLongLine(std::mt19937& random, const std::vector<const wchar_t*>& pieces, size_t length,
                             const std::wstring& after = L"\nbelow") {
        std::wstring line;
        while (line.size() < length)
            line += pieces[random() % pieces.size()];
        setText(L"above\n" + line + after);
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = true;
        editor->applyFacePreset(preset);
        ShowWindow(host->getHandle(), SW_SHOWNA);
    }
    // Handles what waits and paints what is invalid, a few rounds: a paint may post more.
    void paintWaiting() {
        for (int round = 0; round < 4; ++round) {
            pump();
            UpdateWindow(editor->getHandle());
        }
    }
};

TEST_F(EditorViewTest, AMarkedLineShowsItsIconInTheGutter) {
    setText(L"one\ntwo\nthree");
    controller->getDocument()->addLineMarker(1, L"error here", 0, 1);
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    const RECT markerColumn{Editor::NUMBER_PADDING, 0, Editor::NUMBER_PADDING + Editor::MARKER_WIDTH, ROW};
    const COLORREF gutter = shot->pixel(1, 2 * ROW + 2);
    RECT marked = markerColumn;
    OffsetRect(&marked, 0, ROW);
    RECT plain = markerColumn;
    OffsetRect(&plain, 0, 2 * ROW);
    const int area = Editor::MARKER_WIDTH * ROW;
    EXPECT_EQ(area, shot->count(gutter, plain));
    EXPECT_LT(shot->count(gutter, marked), area);
}

TEST_F(EditorViewTest, ATypedCharacterShowsWithoutAParserRepaint) {
    // Caught: a text change kept the line's old layout, so plain text never showed a keystroke.
    setText(L"ab");
    setCaret(0, 2);
    const int left = editor->getTextLeft();
    const POINT at{left + 2 * CELL + CELL / 2, ROW / 2};
    const COLORREF before = paint()->pixel(at.x, at.y);
    SendMessageW(editor->getHandle(), WM_CHAR, L'c', 0);
    EXPECT_NE(before, paint()->pixel(at.x, at.y));
}

// Rows are painted through one buffer kept from paint to paint. After generated edits,
// caret moves, selections, scrolls and wrapping changes, a paint through the buffer kept
// from painting other rows must match a paint through a fresh one (a change of width makes
// the buffer anew).
TEST_F(EditorViewTest, PaintsThroughTheKeptRowBufferAsThroughAFreshOne) {
    std::mt19937 random(47);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const wchar_t* const pieces[] = {L"alpha", L" ", L"\t", L"x", L"{", L"}", L"long_identifier_name", L"\x00e9"};
    std::wstring all;
    for (int line = 0; line < 40; ++line) {
        for (int count = pick(12); count > 0; --count)
            all += pieces[pick(static_cast<int>(std::size(pieces)))];
        all += L"\n";
    }
    setText(all);
    for (int step = 0; step < 40; ++step) {
        const int32_t line = pick(controller->getLineCount());
        switch (pick(5)) {
        case 0:
            setCaret(line, 0);
            for (const wchar_t* c = pieces[pick(static_cast<int>(std::size(pieces)))]; *c; ++c)
                SendMessageW(editor->getHandle(), WM_CHAR, *c, 0);
            break;
        case 1:
            setCaret(line, pick(4));
            break;
        case 2: {
            controller->beginEdit(corvel::DocumentController::EDIT_READ);
            selection()->select(corvel::TextPosition(line, 0), corvel::TextPosition(line + pick(3), 2), 1,
                                corvel::Selection::ID_START_OVER);
            controller->endEdit();
            break;
        }
        case 3:
            editor->scrollTo(pick(6), pick(controller->getLineCount()), 0, true);
            break;
        default: {
            corvel::FacePreset preset = controller->getFacePreset();
            preset.wordWrap = !preset.wordWrap;
            editor->applyFacePreset(preset);
            break;
        }
        }
        pump();
        // A fresh buffer: the width changes and comes back.
        editor->setFrameRect(0, 0, hostWidth - 7, hostHeight);
        paint();
        editor->setFrameRect(0, 0, hostWidth, hostHeight);
        pump();
        std::unique_ptr<corveltest::DibTarget> fresh = paint();
        // The kept one paints other rows first.
        const corvel::SubLineIterator top = editor->getTopIterator();
        const int32_t column = editor->getHorizontalColumn();
        editor->scrollTo(0, (top.line + 17) % controller->getLineCount(), 0, true);
        paint();
        editor->scrollTo(column, top.line, top.subLine, true);
        pump();
        std::unique_ptr<corveltest::DibTarget> kept = paint();
        ASSERT_EQ(fresh->width(), kept->width());
        ASSERT_EQ(0, kept->differingFrom(*fresh)) << "step " << step;
    }
}

TEST_F(EditorViewTest, PaintsTheSameBehindAnActiveDialogAndWhileItsWindowIsDisabled) {
    // A find dialog takes the focus; a message box also disables the whole window behind it.
    // Neither may change what the editor shows: text, gutter and current line stay.
    setText(L"abc\nxyz\n");
    setCaret(1, 1);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    SetFocus(editor->getHandle());
    pump();
    ASSERT_TRUE(editor->hasFocus());
    // Through the window's own paint path, as a repaint behind the dialog takes it.
    auto printed = [this] {
        RECT r = client();
        std::unique_ptr<corveltest::DibTarget> shot(new corveltest::DibTarget(r.right, r.bottom, RGB(1, 2, 3)));
        SendMessageW(editor->getHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot->dc()), PRF_CLIENT);
        return shot;
    };
    std::unique_ptr<corveltest::DibTarget> focused = printed();
    const int left = editor->getTextLeft();
    const COLORREF currentRow = focused->pixel(left + 10 * CELL, ROW + ROW / 2);
    ASSERT_NE(focused->pixel(left + 10 * CELL, ROW / 2), currentRow);
    ASSERT_NE(currentRow, focused->pixel(left + CELL / 2, ROW + ROW / 2)); // a glyph
    ASSERT_EQ(0, focused->count(RGB(1, 2, 3)));
    SetFocus(window.handle());
    pump();
    ASSERT_FALSE(editor->hasFocus());
    EXPECT_EQ(0, focused->differingFrom(*printed())) << "another window active";
    EnableWindow(host->getHandle(), FALSE);
    pump();
    EXPECT_EQ(0, focused->differingFrom(*printed())) << "its window disabled";
    EnableWindow(host->getHandle(), TRUE);
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, TheCaretHidesOutOfViewAndComesBack) {
    std::wstring all;
    for (int i = 0; i < 100; ++i)
        all += L"line\n";
    setText(all);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    SetFocus(editor->getHandle());
    pump();
    setCaret(2, 1);
    ASSERT_TRUE(editor->getCaret().isShown());
    editor->scrollTo(0, 50, 0, false);
    EXPECT_FALSE(editor->getCaret().isShown());
    editor->scrollTo(0, 1, 0, false);
    EXPECT_TRUE(editor->getCaret().isShown());
    POINT point{};
    GetCaretPos(&point);
    EXPECT_EQ(ROW, point.y);
    EXPECT_EQ(editor->getTextLeft() + CELL, point.x);
    SetFocus(window.handle());
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, ATabWidthChangeLaysTheLinesOutAgain) {
    setText(L"\tx");
    EXPECT_EQ(4 * CELL, editor->getXAtPosition(TextPosition(0, 1), true, nullptr));
    controller->setIndentation(8, false);
    EXPECT_EQ(8 * CELL, editor->getXAtPosition(TextPosition(0, 1), true, nullptr));
}

TEST_F(EditorViewTest, WrappingMeasuresTheWidestRowNotTheWholeLine) {
    setText(std::wstring(200, L'x') + L"\nshort");
    EXPECT_EQ(200, editor->getHorizontalRange());
    corvel::FacePreset preset = controller->getFacePreset();
    preset.wordWrap = true;
    preset.boundaryBreak = false;
    editor->applyFacePreset(preset);
    std::unique_ptr<corveltest::DibTarget> shot = paint(); // lays the visible lines out again
    EXPECT_GT(editor->getLineCache().getLineEntry(0).subLineCount, 1);
    // The wrap width is at least 30 characters, however narrow the window.
    EXPECT_LE(editor->getHorizontalRange(), std::max(editor->getVisibleColumns(), 30));
    preset.wordWrap = false;
    editor->applyFacePreset(preset);
    shot = paint();
    EXPECT_EQ(200, editor->getHorizontalRange());
}

// Blanks that end a wrapped row hang past its room: what scrolls sideways is the text, not
// them. Caught: a row ending in a tab reported a line a tab wider than the view, and the
// horizontal bar came (and stayed) while typing in wrapped text, the rows a bar's height
// fewer and the view free to slide their starts out of sight. Wrapped at a boundary past the
// view's edge, the bar scrolls as far as the boundary.
TEST_F(EditorViewTest, BlanksHangingPastAWrappedRowScrollNothingSideways) {
    // Wide enough for rows of more than the least a wrap takes.
    editor->setFrameRect(0, 0, 640, hostHeight);
    setText(L"x");
    paint();
    const int columns = editor->getVisibleColumns();
    ASSERT_GT(columns, 10);
    struct Case {
        const char* what;
        std::wstring blanks; // after a word that fills all but two columns of a row
        size_t repeats;      // of the word and its blanks: past 4096 units the line is long
    };
    const Case cases[] = {
        {"spaces", std::wstring(12, L' '), 3}, {"a tab", L"\t", 3},
        {"tabs and spaces", L" \t \t", 3},     {"a long line of spaces", std::wstring(12, L' '), 400},
        {"a long line of tabs", L"\t\t", 400},
    };
    for (const int boundary : {0, columns + 10}) {
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = true;
        preset.boundaryBreak = boundary > 0;
        preset.boundary = boundary;
        preset.center = false;
        editor->applyFacePreset(preset);
        const std::wstring word(static_cast<size_t>((boundary > 0 ? boundary : columns) - 2), L'x');
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (boundary > 0 ? ", at a boundary" : ", to the window");
            std::wstring line;
            for (size_t i = 0; i < c.repeats; ++i)
                line += word + c.blanks;
            setText(L"above\n" + line + L"end\nbelow");
            paint();
            pump();
            ASSERT_GT(editor->getLineCache().getLineEntry(1).subLineCount, 1) << what;
            const bool bar = (GetWindowLongW(editor->getHandle(), GWL_STYLE) & WS_HSCROLL) != 0;
            if (boundary > 0) {
                EXPECT_EQ(boundary, editor->getHorizontalRange()) << what;
                EXPECT_TRUE(bar) << what;
            } else {
                EXPECT_LE(editor->getHorizontalRange(), editor->getVisibleColumns()) << what;
                EXPECT_FALSE(bar) << what;
            }
        }
    }
}

TEST_F(EditorViewTest, RepaintsWaitForTheOutermostBracketAndCoverOnlyTheirRows) {
    setText(L"one\ntwo\nthree\nfour");
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    UpdateWindow(hwnd);
    ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    editor->beginUpdate();
    editor->beginUpdate();
    editor->invalidateLine(1);
    editor->invalidateLine(2);
    editor->endUpdate();
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    editor->endUpdate();
    controller->endEdit();
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
    EXPECT_EQ(ROW, dirty.top);
    EXPECT_EQ(3 * ROW, dirty.bottom);
    UpdateWindow(hwnd);
    ShowWindow(host->getHandle(), SW_HIDE);
}

// A line break typed in a short text repaints from its line down, with or without line
// numbers: without them every change of the line count was taken for a new gutter width, and
// the whole view was laid out and painted again.
TEST_F(EditorViewTest, ALineBreakRepaintsFromItsLineDown) {
    for (bool numbers : {true, false}) {
        setText(L"one\ntwo\nthree\nfour\nfive\nsix\nseven");
        corvel::FacePreset preset = controller->getFacePreset();
        preset.gutterLineNumbers = numbers;
        editor->applyFacePreset(preset);
        ShowWindow(host->getHandle(), SW_SHOWNA);
        HWND hwnd = editor->getHandle();
        setCaret(4, 2);
        UpdateWindow(hwnd);
        ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
        corvel::EditingCommands::newLine(*controller);
        RECT dirty{};
        ASSERT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
        EXPECT_EQ(4 * ROW, dirty.top) << (numbers ? "with" : "without") << " line numbers";
        UpdateWindow(hwnd);
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

// In a wrapped long line a key typed or a caret moved inside a row asks to paint that row
// alone: the row before was painted too at every key, for a place at a row's start, which may
// be drawn at the end of the row before (asked for still).
TEST_F(EditorViewTest, AKeyInsideARowOfAWrappedLongLineRepaintsThatRowAlone) {
    std::mt19937 random(11);
    showWrappedLongLine(random, {L"{\"id\":12,", L"\"name\":\"item 12\"},"}, 6000);
    HWND hwnd = editor->getHandle();
    corvel::LineCache& cache = editor->getLineCache();
    const int32_t length = controller->getLineTextLength(1);
    const int32_t lastStart = cache.knownRowStart(1, cache.longLineRowAt(1, length));
    ASSERT_GT(length - lastStart, 4) << "the last row holds a few characters";
    struct Case {
        const char* name;
        int32_t from; // the caret before, from the line's end
        int32_t to;   // after, from the line's end; INT32_MIN: a key typed instead
        int rows;     // asked to paint
    };
    const Case cases[] = {
        {"a key typed at the line's end", 0, INT32_MIN, 1},
        {"the caret moved left inside the last row", 0, -2, 1},
        {"the caret moved to the last row's start", -2, lastStart - length, 2},
    };
    for (const Case& c : cases) {
        setCaret(1, length + c.from);
        paintWaiting();
        ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE)) << c.name;
        if (c.to == INT32_MIN)
            SendMessageW(hwnd, WM_CHAR, L'x', 0);
        else
            setCaret(1, length + c.to);
        RECT dirty{};
        ASSERT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE)) << c.name;
        EXPECT_EQ(c.rows * ROW, dirty.bottom - dirty.top) << c.name;
        if (c.to == INT32_MIN) {
            controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
            controller->deleteBackwardOrSelection(1);
            controller->endEdit();
        }
        paintWaiting();
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

// A wrapped line long enough to be laid out a few rows at a time repaints only the rows an
// edit, a selection or a caret move changed. After generated typing, deletions, tabs and
// selections inside it, whatever the editor asked to repaint, painted over what the screen
// showed, must match a paint of the whole client; and typing at the caret must mostly ask for
// a few rows: every row with a tab was taken for changed at every key (the layout painted
// draws its tabs as blanks), and nearly the whole client was painted again.
TEST_F(EditorViewTest, AWrappedLongLineRepaintsOnlyTheRowsAnEditChanged) {
    std::mt19937 random(47);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    // Printable ASCII and tabs, no blank after a tab: such a line is wrapped a few rows at a time.
    const wchar_t* const pieces[] = {L"{\"id\":", L"12, ", L"name ", L"\tx", L"x", L"long_identifier_name", L"],"};
    showWrappedLongLine(random, {std::begin(pieces), std::end(pieces)}, 6000);
    HWND hwnd = editor->getHandle();
    const RECT all = client();
    // The screen as the window's own paints left it.
    std::unique_ptr<corveltest::DibTarget> screen(new corveltest::DibTarget(all.right, all.bottom, RGB(1, 2, 3)));
    std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(screen->dc());
    // The editor paints while keys arrive when input waits (a pointer moving over the window
    // on a shared display): such a paint goes where the test's own go. The window's pixels
    // moved by a scroll are not these: a scroll paints the view whole here.
    PaintsInto into(*editor, *canvas);
    editor->setShiftOnScroll(false);
    auto repaint = [&]() -> RECT {
        RECT dirty{};
        if (!GetUpdateRect(hwnd, &dirty, FALSE))
            return dirty;
        std::unique_ptr<corvel::afCanvasRegion> region = corvel::afCanvasRegion::create(CreateRectRgnIndirect(&dirty));
        editor->onDraw(canvas.get(), region.get());
        ValidateRect(hwnd, nullptr);
        return dirty;
    };
    int partial = 0;
    for (int step = 0; step < 60; ++step) {
        const int32_t length = controller->getLineTextLength(1);
        if (step % 15 == 0) {
            // Somewhere else in the line, shown from the caret's row.
            setCaret(1, pick(length));
            editor->scrollTo(0, 1, std::max(0, editor->getTopIterator().subLine), true);
            InvalidateRect(hwnd, nullptr, FALSE);
            repaint();
        }
        const int kind = pick(6);
        if (kind <= 2) {
            for (const wchar_t* c = pieces[pick(static_cast<int>(std::size(pieces)))]; *c; ++c)
                SendMessageW(hwnd, WM_CHAR, *c == L'\t' ? L'>' : *c, 0);
        } else if (kind == 3) {
            controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
            controller->deleteBackwardOrSelection(1 + pick(3));
            controller->endEdit();
        } else if (kind == 4) {
            controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
            controller->insertString(pick(2) ? L"\ty" : L"ab cd");
            controller->endEdit();
        } else {
            const int32_t at = controller->getSelection()->getCaret().offset;
            controller->beginEdit(corvel::DocumentController::EDIT_READ);
            selection()->select(corvel::TextPosition(1, std::max(0, at - pick(40))), corvel::TextPosition(1, at), 1,
                                corvel::Selection::ID_START_OVER);
            controller->endEdit();
        }
        const RECT dirty = repaint();
        partial += kind <= 2 && dirty.bottom - dirty.top <= all.bottom / 3;
        std::unique_ptr<corveltest::DibTarget> whole = paint();
        ASSERT_EQ(0, whole->differingFrom(*screen)) << "step " << step << " (kind " << kind << ")";
    }
    EXPECT_GT(partial, 10) << "typing repainted more than a few rows";
    ShowWindow(host->getHandle(), SW_HIDE);
}

// Unwrapped rows scrolled sideways move the pixels already on screen and paint only the
// columns uncovered and the rows an edit changed; a view of a few lines paints their rows
// again, not the rows past the text's end. After generated typing at the right edge
// (several keys before a paint), deletions at the left edge, scroll bar requests and
// selections, the window must show what a paint of the whole client shows; and typing at
// the edge must not ask for the whole client.
TEST_F(EditorViewTest, AViewScrolledSidewaysShowsWhatAWholePaintShows) {
    struct Shape {
        int lines;
        int mostPieces; // a line's
    };
    for (const Shape shape : {Shape{30, 16}, Shape{2, 400}}) {
        std::mt19937 random(4747);
        auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
        const wchar_t* const pieces[] = {L"alpha",        L" ", L"\t", L"x", L"{\"id\":12,", L"long_identifier_name",
                                         L"\x00e9t\x00e9"};
        std::wstring all;
        for (int line = 0; line < shape.lines; ++line) {
            for (int count = pick(shape.mostPieces); count > 0; --count)
                all += pieces[pick(static_cast<int>(std::size(pieces)))];
            all += L"\n";
        }
        setText(all);
        ShowWindow(host->getHandle(), SW_SHOWNA);
        HWND hwnd = editor->getHandle();
        paintWaiting();
        int partial = 0;
        for (int step = 0; step < 48; ++step) {
            const int32_t line = pick(std::max(1, controller->getLineCount() - 1));
            const int kind = pick(5);
            if (kind <= 1) {
                // At the line's end, a few keys with no paint between them.
                setCaret(line, controller->getLineTextLength(line));
                paintWaiting();
                const int32_t column = editor->getHorizontalColumn();
                for (int key = 1 + pick(4); key > 0; --key)
                    for (const wchar_t* c = pieces[pick(static_cast<int>(std::size(pieces)))]; *c; ++c)
                        SendMessageW(hwnd, WM_CHAR, *c == L'\t' ? L'>' : *c, 0);
                HRGN dirty = CreateRectRgn(0, 0, 0, 0);
                const int otherRow = (line - editor->getTopIterator().line + 2) % std::max(1, editor->getVisibleRows());
                const int rowY = otherRow * ROW + ROW / 2;
                if (editor->getHorizontalColumn() != column && GetUpdateRgn(hwnd, dirty, FALSE) > NULLREGION &&
                    !PtInRegion(dirty, editor->getTextLeft() + CELL, rowY))
                    ++partial;
                DeleteObject(dirty);
            } else if (kind == 2) {
                // Near the left edge of a view scrolled right: deleting scrolls back.
                setCaret(line, std::min(controller->getLineTextLength(line), editor->getHorizontalColumn() + 6));
                controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
                controller->deleteBackwardOrSelection(1 + pick(4));
                controller->endEdit();
            } else if (kind == 3) {
                for (int n = 1 + pick(3); n > 0; --n)
                    SendMessageW(hwnd, WM_HSCROLL, MAKEWPARAM(pick(2) ? SB_LINERIGHT : SB_LINELEFT, 0), 0);
            } else {
                const int32_t at = caret().offset;
                controller->beginEdit(corvel::DocumentController::EDIT_READ);
                selection()->select(corvel::TextPosition(caret().line, std::max(0, at - pick(30))),
                                    corvel::TextPosition(caret().line, at), 1, corvel::Selection::ID_START_OVER);
                controller->endEdit();
            }
            paintWaiting();
            std::unique_ptr<corveltest::DibTarget> screen = shown();
            std::unique_ptr<corveltest::DibTarget> whole = paint();
            ASSERT_EQ(0, whole->differingFrom(*screen))
                << shape.lines << " lines, step " << step << " (kind " << kind << ")";
        }
        EXPECT_GT(partial, 5) << shape.lines << " lines: typing at the edge repainted the whole client";
        ShowWindow(host->getHandle(), SW_HIDE);
    }
}

// Notes the tallest area each paint of a window covers, painting as usual.
class PaintHeights {
public:
    explicit PaintHeights(HWND hwnd) : m_hwnd(hwnd) {
        s_tallest = 0;
        s_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintHeights::procedure)));
    }
    ~PaintHeights() { SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous)); }
    PaintHeights(const PaintHeights&) = delete;
    PaintHeights& operator=(const PaintHeights&) = delete;
    // The tallest since the last call.
    static int take() { return std::exchange(s_tallest, 0); }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        RECT dirty{};
        if (message == WM_PAINT && GetUpdateRect(hwnd, &dirty, FALSE))
            s_tallest = std::max<int>(s_tallest, dirty.bottom - dirty.top);
        return CallWindowProcW(s_previous, hwnd, message, wParam, lParam);
    }
    HWND m_hwnd;
    static inline WNDPROC s_previous = nullptr;
    static inline int s_tallest = 0;
};

// A view scrolled up or down a few rows moves the pixels already on screen and paints only
// the rows uncovered and those an edit changed. After generated scrolls by the wheel, the
// scroll bar and the caret (moved past the view's edges, typed at the last row, lines added
// and removed there), with short lines and a wrapped long one, wrapped or not, the window must
// show what a paint of the whole client shows; and a scroll of a row must not ask for it all.
TEST_F(EditorViewTest, AViewScrolledUpOrDownShowsWhatAWholePaintShows) {
    std::mt19937 random(4949);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const wchar_t* const pieces[] = {L"alpha ", L"\t", L"x", L"{\"id\":12, ", L"long_identifier_name ", L"\x00e9t\x00e9 "};
    std::wstring all;
    for (int line = 0; line < 80; ++line) {
        for (int count = pick(12); count > 0; --count)
            all += pieces[pick(static_cast<int>(std::size(pieces)))];
        if (line == 40)
            for (int count = 0; count < 1500; ++count)
                all += pieces[pick(static_cast<int>(std::size(pieces)))];
        all += L"\n";
    }
    setText(all);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    PaintHeights heights(hwnd);
    int partial = 0;
    for (const bool wrapped : {false, true}) {
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = wrapped;
        preset.boundaryBreak = false;
        editor->applyFacePreset(preset);
        setCaret(0, 0);
        paintWaiting();
        for (int step = 0; step < 48; ++step) {
            PaintHeights::take();
            const int kind = pick(6);
            const corvel::SubLineIterator top = editor->getTopIterator();
            if (kind == 0) {
                SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, pick(2) ? -120 : 120), 0);
            } else if (kind == 1) {
                for (int n = 1 + pick(3); n > 0; --n)
                    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(pick(3) ? SB_LINEDOWN : SB_LINEUP, 0), 0);
            } else if (kind == 2) {
                // A row past the top or the bottom of the view.
                for (int n = pick(2) ? editor->getVisibleRows() : 1; n > 0; --n)
                    editor->moveCaret(corvel::Selection::ID_START_OVER,
                                      pick(3) ? corvel::EditorPositionMap::ROW_DOWN : corvel::EditorPositionMap::ROW_UP, 0);
            } else if (kind == 5) {
                // Above the view (the text shown stays where it is): a line added or taken away
                // before the top, words typed into a wrapped row before it.
                const int32_t line = std::max(0, top.line - 1 - pick(3));
                corvel::TextPosition at;
                editor->positions().getPositionAtX(0, top.line, std::max(0, top.subLine - 2), at, false, false);
                controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
                const std::wstring added = top.subLine > 2 ? (pick(2) ? L"some words " : L"more words typed here ")
                                                            : L"a new line\n";
                if (top.subLine > 2)
                    controller->insertAt(controller->positionToOffset(at), static_cast<int32_t>(added.size()),
                                         added.c_str());
                else if (pick(2) && line + 1 < top.line)
                    controller->removeAt(controller->getLineTextLength(line) + 1,
                                         controller->positionToOffset(corvel::TextPosition(line, 0)));
                else
                    controller->insertAt(controller->positionToOffset(corvel::TextPosition(line, 0)),
                                         static_cast<int32_t>(added.size()), added.c_str());
                controller->endEdit();
            } else {
                // At the last row shown: typed words and line breaks scroll it up; deletions at
                // the top row pull lines back.
                const corvel::SubLineIterator bottom = top.advanced(editor->getVisibleRows() - 1);
                corvel::TextPosition at;
                editor->positions().getPositionAtX(kind == 3 ? 100000 : 0, kind == 3 ? bottom.line : top.line,
                                                   kind == 3 ? bottom.subLine : top.subLine, at, false, false);
                setCaret(at.line, at.offset);
                if (kind == 3) {
                    for (int key = 1 + pick(4); key > 0; --key)
                        SendMessageW(hwnd, WM_CHAR, pick(3) ? L'a' + pick(26) : L'\r', 0);
                } else {
                    controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
                    controller->deleteBackwardOrSelection(1 + pick(3));
                    controller->endEdit();
                }
            }
            paintWaiting();
            const corvel::SubLineIterator moved = editor->getTopIterator();
            if (moved != top && (moved.advanced(1) == top || top.advanced(1) == moved))
                partial += PaintHeights::take() < client().bottom / 2;
            std::unique_ptr<corveltest::DibTarget> screen = shown();
            std::unique_ptr<corveltest::DibTarget> whole = paint();
            ASSERT_EQ(0, whole->differingFrom(*screen))
                << (wrapped ? "wrapped" : "unwrapped") << ", step " << step << " (kind " << kind << ")";
        }
    }
    EXPECT_GT(partial, 5) << "scrolling a row repainted the whole client";
    ShowWindow(host->getHandle(), SW_HIDE);
}

// Typing at the end of a wrapped long line shown above other lines moves a word to a new row
// now and then (and taking characters back, to the row before): the rows above it show what
// they showed and only the lines below move. After each key the window must show what a
// paint of the whole client shows, with lines below and with none, and not every key that
// added a row may ask for the whole client.
TEST_F(EditorViewTest, RowsAddedOrTakenAtTheEndOfAWrappedLongLinePaintWhatAWholePaintShows) {
    std::mt19937 random(5050);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    std::wstring below;
    for (int n = 0; n < 30; ++n)
        below += L"\nbelow " + std::to_wstring(n);
    showWrappedLongLine(random, {L"alpha ", L"{\"id\":12, ", L"long_identifier_name ", L"x"}, 6000, below);
    corvel::FacePreset preset = editor->getFacePreset();
    preset.boundaryBreak = false;
    editor->applyFacePreset(preset);
    HWND hwnd = editor->getHandle();
    PaintHeights heights(hwnd);
    corvel::LineCache& cache = editor->getLineCache();
    int grown = 0;
    int partial = 0;
    int lost = 0;
    int endsPartly = 0;
    for (int round = 0; round < 4; ++round) {
        // The line's end a few rows above the view's foot, lines below it under it; in the
        // last round the line ends the text.
        if (round == 3) {
            std::wstring above, line;
            controller->beginEdit(corvel::DocumentController::EDIT_READ);
            controller->getLineText(0, above, true);
            controller->getLineText(1, line, false);
            controller->endEdit();
            setText(above + line);
        }
        setCaret(1, controller->getLineTextLength(1));
        const int32_t last = cache.getSubLineCount(1, true) - 1;
        editor->scrollTo(0, 1, std::max(0, last - editor->getVisibleRows() + 3 + round), true);
        paintWaiting();
        for (int key = 0; key < 80; ++key) {
            const int32_t rows = cache.getSubLineCount(1, true);
            PaintHeights::take();
            // Letters and blanks; now and then a few characters taken back, or a row's worth.
            const int back = pick(10) == 0 ? 1 + pick(6) : pick(40) == 0 ? 60 + pick(80) : 0;
            if (back > 0) {
                for (int n = back; n > 0; --n)
                    corvel::EditingCommands::deleteBackward(*controller);
            } else {
                SendMessageW(hwnd, WM_CHAR, pick(5) ? L'a' + pick(26) : L' ', 0);
            }
            paintWaiting();
            if (cache.getSubLineCount(1, true) > rows) {
                ++grown;
                const int painted = PaintHeights::take();
                partial += painted < client().bottom / 2;
                endsPartly += round == 3 && painted < client().bottom;
            }
            lost += cache.getSubLineCount(1, true) < rows;
            std::unique_ptr<corveltest::DibTarget> screen = shown();
            std::unique_ptr<corveltest::DibTarget> whole = paint();
            ASSERT_EQ(0, whole->differingFrom(*screen)) << "round " << round << ", key " << key;
        }
    }
    EXPECT_GT(grown, 4) << "few keys added a row";
    EXPECT_GT(lost, 2) << "few keys took a row away";
    // Some still paint it whole: rows here are wider than the narrow view, which follows the
    // caret sideways.
    EXPECT_GT(partial, 1) << "every row added repainted the whole client";
    EXPECT_GT(endsPartly, 0) << "every row added to the line that ends the text repainted the whole client";
    ShowWindow(host->getHandle(), SW_HIDE);
}

// Rows past the text's end are copied from the first one painted, not painted again. Over
// generated short documents, presets (line numbers, wrapping, centring) and paint regions
// (rows cut on either side of the gutter), every row of a paint must show what painting that
// row alone shows.
TEST_F(EditorViewTest, EveryRowOfAPaintShowsWhatPaintingItAloneShows) {
    std::mt19937 random(4848);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const RECT all = client();
    auto paintInto = [&](HRGN area) {
        std::unique_ptr<corveltest::DibTarget> target(new corveltest::DibTarget(all.right, all.bottom, RGB(1, 2, 3)));
        std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(target->dc());
        std::unique_ptr<corvel::afCanvasRegion> region = corvel::afCanvasRegion::create(area);
        editor->onDraw(canvas.get(), region.get());
        return target;
    };
    int pastEnd = 0;
    for (int round = 0; round < 24; ++round) {
        std::wstring text;
        for (int line = pick(5); line >= 0; --line)
            text += std::wstring(pick(60), static_cast<wchar_t>(L'a' + pick(26))) + (line ? L"\n" : L"");
        setText(text);
        setCaret(pick(controller->getLineCount()), 0);
        corvel::FacePreset preset = controller->getFacePreset();
        preset.gutterLineNumbers = pick(2);
        preset.wordWrap = pick(2);
        preset.boundaryBreak = pick(2);
        preset.center = pick(2);
        editor->applyFacePreset(preset);
        HRGN area = CreateRectRgn(0, 0, 0, 0);
        for (int rect = 1 + pick(3); rect > 0; --rect) {
            const int left = pick(all.right);
            const int top = pick(all.bottom);
            HRGN part = CreateRectRgn(left, top, left + 1 + pick(all.right - left), top + 1 + pick(all.bottom - top));
            CombineRgn(area, area, part, RGN_OR);
            DeleteObject(part);
        }
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, area, nullptr, RGN_COPY);
        std::unique_ptr<corveltest::DibTarget> together = paintInto(copy);
        for (int top = 0; top < all.bottom; top += ROW) {
            HRGN band = CreateRectRgn(0, top, all.right, top + ROW);
            if (CombineRgn(band, band, area, RGN_AND) == NULLREGION) {
                DeleteObject(band);
                continue;
            }
            pastEnd += top / ROW >= controller->getLineCount() + 1;
            std::unique_ptr<corveltest::DibTarget> alone = paintInto(band);
            for (int y = top; y < std::min<int>(top + ROW, all.bottom); ++y)
                for (int x = 0; x < all.right; ++x)
                    ASSERT_EQ(alone->pixel(x, y), together->pixel(x, y))
                        << "round " << round << ", row " << top / ROW << ", x " << x;
        }
        DeleteObject(area);
    }
    EXPECT_GT(pastEnd, 24) << "few rows past the text were painted";
}

TEST_F(EditorViewTest, TheCaretStaysWhereTypingPutItAsTheViewScrollsSideways) {
    // Scrolling a window's pixels moves a caret inside them: the caret is placed after.
    setText(L"start\n" + std::wstring(20, L'q') + L"\nend");
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    SetFocus(hwnd);
    pump();
    ASSERT_TRUE(editor->hasFocus());
    setCaret(1, 20);
    pump();
    for (int key = 0; key < 30; ++key) {
        const int32_t column = editor->getHorizontalColumn();
        // Read before anything else could place the caret again.
        SendMessageW(hwnd, WM_CHAR, L'a' + key % 26, 0);
        POINT expected{};
        ASSERT_TRUE(editor->positionToPoint(caret(), expected));
        POINT actual{};
        GetCaretPos(&actual);
        ASSERT_EQ(expected.x, actual.x) << "key " << key << ", scrolled from column " << column;
        ASSERT_EQ(expected.y, actual.y) << "key " << key;
        pump();
        UpdateWindow(hwnd);
    }
    EXPECT_GT(editor->getHorizontalColumn(), 0);
    SetFocus(window.handle());
    ShowWindow(host->getHandle(), SW_HIDE);
}

// A word that filled its wrapped row put the caret in the view's last column, and the view
// shifted sideways, cutting off the start of every row until the caret came back left.
TEST_F(EditorViewTest, TypingIntoWrappedRowsThatFitTheViewNeverScrollsSideways) {
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    SetFocus(hwnd);
    pump();
    ASSERT_TRUE(editor->hasFocus());
    const std::wstring text = L"lorem ipsum dolor sit amet lorem ipsum dolor sit amet lorem ipsum";
    struct Case {
        const char* what;
        bool boundary; // wrapped at 60 columns rather than at the view's width
        int firstWidth;
        int lastWidth;
        bool longerNumbers; // a line added after wrapping makes the line numbers a digit longer
    };
    // Widths one pixel apart: a full row ends at every distance from the view's edge.
    const Case cases[] = {
        {"wrapped to the view", false, 560, 575, false},
        {"wrapped to the view, then a digit added to the line numbers", false, 560, 563, true},
        {"wrapped at a boundary narrower than the view", true, 600, 603, false},
        {"wrapped at a boundary wider than the view", true, 300, 303, false},
    };
    for (const Case& c : cases) {
        for (int width = c.firstWidth; width <= c.lastWidth; ++width) {
            editor->setFrameRect(0, 0, width, 300);
            setText(c.longerNumbers ? std::wstring(97, L'\n') + text : text);
            corvel::FacePreset preset = controller->getFacePreset();
            preset.wordWrap = true;
            preset.boundaryBreak = c.boundary;
            preset.boundary = 60;
            preset.gutterLineNumbers = true;
            editor->applyFacePreset(preset);
            if (c.longerNumbers)
                corvel::EditingCommands::newLine(*controller);
            const int32_t line = controller->getLineCount() - 1;
            setCaret(line, static_cast<int32_t>(text.size()));
            pump();
            const bool fits = c.boundary ? 60 <= editor->getVisibleColumns() : true;
            bool scrolled = false;
            // Words of 19 letters, then blanks that hang past the last row's end.
            for (int key = 0; key < 100; ++key) {
                SendMessageW(hwnd, WM_CHAR, key < 80 && key % 20 != 19 ? L'a' + key % 26 : L' ', 0);
                POINT expected{};
                ASSERT_TRUE(editor->positionToPoint(caret(), expected)) << c.what << ", width " << width << ", key " << key;
                POINT actual{};
                GetCaretPos(&actual);
                ASSERT_EQ(expected.x, actual.x) << c.what << ", width " << width << ", key " << key;
                scrolled = scrolled || editor->getHorizontalColumn() != 0;
                if (fits) {
                    ASSERT_EQ(0, editor->getHorizontalColumn()) << c.what << ", width " << width << ", key " << key;
                }
            }
            if (!fits) {
                EXPECT_TRUE(scrolled) << c.what << ", width " << width;
            }
            // Back at the text's start the view shows the rows' starts.
            setCaret(line, 0);
            EXPECT_EQ(0, editor->getHorizontalColumn()) << c.what << ", width " << width;
        }
    }
    SetFocus(window.handle());
    ShowWindow(host->getHandle(), SW_HIDE);
}

// A keystroke in a wrapped long line wraps the rows after it again only as far as the view
// needs; the rest stay provisional. Asked meanwhile, the editor answers as if the whole line
// had been wrapped again: the row moves, Home and End of a row, the place under a click in
// any row and the row of the line's end, near the edit and far past it. Left idle, the
// editor settles the rows to the whole wrap's count.
// Edits before the top row of a wrapped long line (an indent at its start with the view far
// along) flow its rows again: the view keeps the text it showed at the top, not the row's
// number, which came to hold text thousands of units further on.
TEST_F(EditorViewTest, EditsBeforeTheTopRowOfAWrappedLongLineKeepItsText) {
    std::mt19937 random(5);
    const wchar_t* const pieces[] = {L"{\"id\":", L"12, ", L"name ", L"x", L"long_identifier_name", L"],"};
    showWrappedLongLine(random, {std::begin(pieces), std::end(pieces)}, 20000);
    corvel::LineCache& cache = editor->getLineCache();
    // The caret stays above, put back there after every edit (or the view would follow it).
    const corvel::TextPosition above(0, 0);
    setCaret(0, 0);
    editor->scrollTo(0, 1, 150, true);
    ASSERT_EQ(1, editor->getTopIterator().line);
    ASSERT_EQ(150, editor->getTopIterator().subLine);
    const int32_t lineStart = controller->positionToOffset(corvel::TextPosition(1, 0));
    const corvel::LongLineIndex* index = cache.longLine(1);
    ASSERT_NE(nullptr, index);
    int32_t shown = index->rowStart(150);
    // The top row holds the column the text it showed starts at now.
    auto holdsTop = [&](int32_t column) -> ::testing::AssertionResult {
        const corvel::SubLineIterator& top = editor->getTopIterator();
        const int32_t row = cache.longLineRowAt(1, column);
        if (top.line != 1 || top.subLine != row)
            return ::testing::AssertionFailure() << "the top is row " << top.subLine << " of line " << top.line
                                                 << ", column " << column << " is in row " << row;
        return ::testing::AssertionSuccess();
    };
    const struct {
        const char* what;
        int32_t at;    // from the line's start; -2: before the top row's start
        int32_t count; // inserted, or removed when negative
        int times;     // in one bracket, each further on
    } edits[] = {
        {"3,000 units removed at the start", 0, -3000, 1},
        {"5,000 units inserted near the start", 10, 5000, 1},
        {"a removal reaching past the top row's start", -2, -600, 1},
        {"20 insertions in one bracket", 100, 7, 20},
    };
    for (const auto& edit : edits) {
        const int32_t at = edit.at == -2 ? shown - 300 : edit.at;
        controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
        for (int time = 0; time < edit.times; ++time) {
            const int32_t where = at + time * 50;
            if (edit.count > 0)
                controller->insertAt(lineStart + where, edit.count, std::wstring(edit.count, L'y').c_str());
            else
                controller->removeAt(-edit.count, lineStart + where);
            if (where < shown)
                shown = edit.count > 0 ? shown + edit.count : std::max(where, shown + edit.count);
        }
        selection()->select(above, above, 1, corvel::Selection::ID_START_OVER);
        controller->endEdit();
        ASSERT_TRUE(holdsTop(shown)) << edit.what;
        shown = cache.longLine(1)->rowStart(editor->getTopIterator().subLine);
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, EditsBeforeTheTopOfAWrappedLongLineKeepTheMovedCaretInView) {
    // Undoing an unindent of a wrapped long line shown at its end: the caret moves with the
    // text put back at the start, whose rows then reach further down than the view.
    std::mt19937 random(6);
    const wchar_t* const pieces[] = {L"{\"id\":", L"12, ", L"name ", L"x", L"long_identifier_name", L"],"};
    showWrappedLongLine(random, {std::begin(pieces), std::end(pieces)}, 20000);
    HWND hwnd = editor->getHandle();
    corvel::LineCache& cache = editor->getLineCache();
    const int32_t lineStart = controller->positionToOffset(corvel::TextPosition(1, 0));
    auto caretInView = [&]() -> ::testing::AssertionResult {
        const corvel::TextPosition caret = this->caret();
        const int32_t row = cache.longLineRowAt(1, caret.offset);
        const corvel::SubLineIterator& top = editor->getTopIterator();
        const int32_t rows = editor->getVisibleRows();
        if (caret.line != 1 || top.line != 1 || row < top.subLine || row >= top.subLine + rows)
            return ::testing::AssertionFailure() << "the caret is in row " << row << ", the view shows rows "
                                                 << top.subLine << " to " << top.subLine + rows - 1;
        return ::testing::AssertionSuccess();
    };
    const struct {
        const char* what;
        int32_t count; // inserted at the line's start, or removed there when negative
    } edits[] = {
        {"a long word put back at the start", 900},
        {"the word taken away again", -900},
        {"a tab put back", 1},
    };
    for (const auto& edit : edits) {
        setCaret(1, controller->getLineTextLength(1));
        editor->scrollToCaret();
        UpdateWindow(hwnd);
        ASSERT_TRUE(caretInView()) << edit.what << ", before";
        controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
        if (edit.count > 0)
            controller->insertAt(lineStart, edit.count, std::wstring(edit.count, edit.count == 1 ? L'\t' : L'y').c_str());
        else
            controller->removeAt(-edit.count, lineStart);
        const corvel::TextPosition end(1, controller->getLineTextLength(1));
        selection()->select(end, end, 1, corvel::Selection::ID_START_OVER);
        controller->endEdit();
        UpdateWindow(hwnd);
        EXPECT_TRUE(caretInView()) << edit.what;
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, AResizeKeepsTheTopsTextAndPullsBackOnlyAViewPastTheEnd) {
    std::mt19937 random(7);
    const wchar_t* const pieces[] = {L"{\"id\":", L"12, ", L"name ", L"x", L"long_identifier_name", L"],"};
    std::wstring line;
    while (line.size() < 20000)
        line += pieces[random() % std::size(pieces)];
    std::wstring shortLines;
    for (int i = 0; i < 120; ++i)
        shortLines += L"line " + std::to_wstring(i) + L" " + line.substr(static_cast<size_t>(i) * 7, 300) + L"\n";
    const struct {
        const char* what;
        bool longLine;   // else 120 lines of 300 units
        bool boundary;   // wrapped at the preset's column, not the window's width
        bool atEnd;      // the view shows the last row at its bottom
        int width;       // of the editor after the resize, from 600
    } cases[] = {
        {"a long line, narrower", true, false, false, 450},
        {"a long line, wider", true, false, false, 800},
        {"a long line wrapped at a column, narrower", true, true, false, 450},
        {"a long line shown at its end, wider", true, false, true, 800},
        {"short lines, narrower", false, false, false, 450},
        {"short lines shown at their end, wider", false, false, true, 800},
    };
    HWND hwnd = editor->getHandle();
    corvel::LineCache& cache = editor->getLineCache();
    // Rows not in view are guessed after a wrap, until the idle editor settles them.
    auto settle = [&]() {
        for (const DWORD start = GetTickCount(); cache.rowsPending() && GetTickCount() - start < 10000;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            pump();
        }
        return !cache.rowsPending();
    };
    for (const auto& test : cases) {
        editor->setFrameRect(0, 0, 600, 400);
        setText(test.longLine ? L"above\n" + line + L"\nbelow" : shortLines);
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = true;
        preset.boundaryBreak = test.boundary;
        preset.boundary = 60;
        editor->applyFacePreset(preset);
        ShowWindow(host->getHandle(), SW_SHOWNA);
        UpdateWindow(hwnd);
        setCaret(0, 0);
        ASSERT_TRUE(settle()) << test.what;
        const int32_t rows = editor->getVisibleRows();
        const int32_t lastLine = controller->getLineCount() - 1;
        const auto lastRow = [&]() { return cache.makeIterator(lastLine, cache.getSubLineCount(lastLine, true) - 1); };
        const corvel::SubLineIterator shown =
            test.atEnd ? lastRow().retreated(rows - 1) : cache.makeIterator(test.longLine ? 1 : 40, test.longLine ? 150 : 2);
        editor->scrollTo(0, shown.line, shown.subLine, true);
        UpdateWindow(hwnd);
        ASSERT_EQ(shown, editor->getTopIterator()) << test.what;
        corvel::TextPosition topText;
        editor->positions().getPositionAtX(0, shown.line, shown.subLine, topText, false, false);

        editor->setFrameRect(0, 0, test.width, 400);
        UpdateWindow(hwnd);
        // As the resize leaves it, and once the rows it guessed are settled (their count may
        // then differ by a row).
        for (const bool settled : {false, true}) {
            if (settled) {
                ASSERT_TRUE(settle()) << test.what;
            }
            const std::string when = std::string(test.what) + (settled ? ", settled" : "");
            const corvel::SubLineIterator top = editor->getTopIterator();
            const int32_t rowsNow = editor->getVisibleRows();
            if (test.atEnd) {
                const corvel::SubLineIterator bottom = top.advanced(rowsNow - 1);
                if (!settled) {
                    EXPECT_EQ(lastRow(), bottom) << when << ": the bottom is row " << bottom.subLine << " of line "
                                                 << bottom.line << ", the last row " << lastRow().subLine;
                }
                EXPECT_TRUE(top <= lastRow() && lastRow() <= bottom) << when << ": the last row is out of view";
                continue;
            }
            corvel::SubLineIterator holding;
            ASSERT_TRUE(editor->positions().getSubLineIterator(topText, holding)) << when;
            EXPECT_EQ(holding, top) << when << ": the top is row " << top.subLine << " of line " << top.line
                                    << ", its text is in row " << holding.subLine << " of line " << holding.line;
            if (test.boundary) {
                EXPECT_EQ(shown, top) << when;
            }
        }
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, AWrappedLongLineWithProvisionalRowsAnswersAsAWholeWrap) {
    std::mt19937 random(48);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    // Minified: no blanks, rows break where words or punctuation start, so the rows after a
    // keystroke come back to where they were only far from it.
    const wchar_t* const pieces[] = {L"{\"id\":", L"12,", L"name", L"\tx", L"x", L"long_identifier_name", L"],"};
    showWrappedLongLine(random, {std::begin(pieces), std::end(pieces)}, 60000);
    HWND hwnd = editor->getHandle();
    corvel::LineCache& cache = editor->getLineCache();
    edtest::TextLines lines;
    int provisional = 0;
    for (int step = 0; step < 30; ++step) {
        const int32_t length = controller->getLineTextLength(1);
        setCaret(1, length / 2 + pick(300));
        editor->scrollToCaret();
        UpdateWindow(hwnd);
        for (const wchar_t* c = pieces[pick(static_cast<int>(std::size(pieces)))]; *c; ++c)
            SendMessageW(hwnd, WM_CHAR, *c == L'\t' ? L'>' : *c, 0);
        UpdateWindow(hwnd);
        const corvel::LongLineIndex* index = cache.longLine(1);
        ASSERT_NE(nullptr, index);
        provisional += !index->settled();
        // The line as it is now, wrapped whole.
        std::wstring now;
        controller->getLineText(1, now, false);
        lines.lines = {L"above", now, L"below"};
        corvel::LineCache whole(cache.context());
        whole.setLongLineLimits(INT32_MAX, corvel::LineCache::CHUNK_SIZE);
        whole.setSource(&lines);
        corvel::EditorPositionMap wholeMap(whole);
        const int32_t rows = whole.getSubLineCount(1, false);
        const int32_t place = pick(2) ? length / 2 + pick(length / 2) : pick(length);
        const TextPosition from(1, place, 0);
        const int kind = step % 6;
        if (kind < 4) {
            const int codes[] = {corvel::EditorPositionMap::ROW_DOWN, corvel::EditorPositionMap::ROW_UP,
                                 corvel::EditorPositionMap::SMART_HOME, corvel::EditorPositionMap::SMART_END};
            const TextPosition want = wholeMap.computeMove(from, codes[kind], false, 40, 10).target;
            const TextPosition got = editor->positions().computeMove(from, codes[kind], false, 40, 10).target;
            ASSERT_EQ(want.offset, got.offset) << "step " << step << ", move " << codes[kind] << " from " << place;
            ASSERT_EQ(want.virtualFlag, got.virtualFlag) << "step " << step;
        } else if (kind == 4) {
            const int32_t row = pick(rows);
            const int32_t x = pick(400);
            TextPosition want, got;
            wholeMap.getPositionAtX(x, 1, row, want, false, false);
            editor->positions().getPositionAtX(x, 1, row, got, false, false);
            ASSERT_EQ(want.offset, got.offset) << "step " << step << ", x " << x << " in row " << row;
        } else {
            corvel::SubLineIterator want, got;
            ASSERT_TRUE(wholeMap.getSubLineIterator(TextPosition(1, now.size()), want));
            ASSERT_TRUE(editor->positions().getSubLineIterator(TextPosition(1, now.size()), got));
            ASSERT_EQ(want.subLine, got.subLine) << "step " << step;
            ASSERT_EQ(rows, cache.getSubLineCount(1, false)) << "step " << step;
        }
    }
    EXPECT_GT(provisional, 20) << "typing left no rows provisional";
    // Idle, the rows settle: pumped until they do, within a bound.
    for (int key = 0; key < 20 && !cache.rowsPending(); ++key) {
        setCaret(1, controller->getLineTextLength(1) / 3 + 50 * key);
        SendMessageW(hwnd, WM_CHAR, L'x', 0);
    }
    ASSERT_TRUE(cache.rowsPending());
    for (const DWORD start = GetTickCount(); cache.rowsPending() && GetTickCount() - start < 10000;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        pump();
    }
    ASSERT_FALSE(cache.rowsPending());
    std::wstring now;
    controller->getLineText(1, now, false);
    lines.lines = {L"above", now, L"below"};
    corvel::LineCache whole(cache.context());
    whole.setLongLineLimits(INT32_MAX, corvel::LineCache::CHUNK_SIZE);
    whole.setSource(&lines);
    EXPECT_EQ(whole.getSubLineCount(1, false), cache.getSubLineCount(1, false));
    ShowWindow(host->getHandle(), SW_HIDE);
}

// Turning wrapping on for a long line, or narrowing the window, wraps only the rows the view
// shows and the caret's: the others are guessed, and settle while the editor is idle, to the
// whole wrap's rows. With the caret at the line's end its row is found at once, every row
// before it wrapped.
TEST_F(EditorViewTest, WrappingALongLineWrapsOnlyTheRowsShownAndTheCaretsAtOnce) {
    std::mt19937 random(50);
    const wchar_t* const pieces[] = {L"{\"id\":", L"12,", L"name ", L"\tx", L"x", L"long_identifier_name", L"],"};
    std::wstring line;
    while (line.size() < 200000)
        line += pieces[random() % std::size(pieces)];
    setText(L"above\n" + line + L"\nbelow");
    ShowWindow(host->getHandle(), SW_SHOWNA);
    HWND hwnd = editor->getHandle();
    corvel::LineCache& cache = editor->getLineCache();
    edtest::TextLines lines;
    lines.lines = {L"above", line, L"below"};
    // The rows of the line wrapped whole at the editor's width now.
    auto wholeRows = [&] {
        corvel::LineCache whole(cache.context());
        whole.setLongLineLimits(INT32_MAX, corvel::LineCache::CHUNK_SIZE);
        whole.setSource(&lines);
        return whole.getSubLineCount(1, false);
    };
    auto settled = [&] {
        for (const DWORD start = GetTickCount(); cache.rowsPending() && GetTickCount() - start < 10000;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            pump();
        }
        return !cache.rowsPending();
    };
    const int32_t length = static_cast<int32_t>(line.size());
    for (const bool atEnd : {false, true}) {
        editor->setFrameRect(0, 0, 600, 400);
        setCaret(1, atEnd ? length : 10);
        editor->scrollToCaret();
        UpdateWindow(hwnd);
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = true;
        preset.boundaryBreak = false;
        editor->applyFacePreset(preset);
        UpdateWindow(hwnd);
        const corvel::LongLineIndex* index = cache.longLine(1);
        ASSERT_NE(nullptr, index) << (atEnd ? "at the end" : "at the start");
        const int32_t rows = wholeRows();
        corvel::SubLineIterator row;
        ASSERT_TRUE(editor->positions().getSubLineIterator(caret(), row));
        if (atEnd) {
            EXPECT_TRUE(index->settled());
            EXPECT_EQ(rows - 1, row.subLine);
        } else {
            EXPECT_EQ(0, row.subLine);
            EXPECT_LT(index->exactRows(), 100) << "of " << rows << " rows";
            EXPECT_TRUE(cache.rowsPending());
            // Narrower: guessed again, wrapped as far as the view.
            editor->setFrameRect(0, 0, 450, 400);
            UpdateWindow(hwnd);
            EXPECT_LT(index->exactRows(), 100) << "of " << wholeRows() << " rows";
        }
        ASSERT_TRUE(settled()) << (atEnd ? "at the end" : "at the start");
        EXPECT_EQ(wholeRows(), cache.getSubLineCount(1, false)) << (atEnd ? "at the end" : "at the start");
        EXPECT_EQ(wholeRows(), index->rowCount());
        preset.wordWrap = false;
        editor->applyFacePreset(preset);
        UpdateWindow(hwnd);
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

TEST_F(EditorViewTest, AControllersPresetReachesOnlyTheEditorShowingIt) {
    setText(std::wstring(200, L'x') + L"\nshort");
    corvel::FacePreset preset = controller->getFacePreset();
    preset.wordWrap = true;
    preset.boundaryBreak = false;
    preset.gutterLineNumbers = false;
    preset.boundary = 40;
    controller->setFacePreset(preset);
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    EXPECT_TRUE(editor->getFacePreset().wordWrap);
    EXPECT_EQ(40, editor->getFacePreset().boundary);
    EXPECT_EQ(22, editor->getGutterWidth());
    EXPECT_GT(editor->getLineCache().getLineEntry(0).subLineCount, 1);

    // Another document in the editor: the first one's changes stay with it until it is shown.
    corvel::DocumentController* other = controllers->createUntitledDocument();
    other->setEditor(editor);
    EXPECT_FALSE(editor->getFacePreset().wordWrap) << "the other document's own preset";
    EXPECT_GT(editor->getGutterWidth(), 22);
    preset.boundary = 60;
    preset.gutterLineNumbers = true;
    controller->setFacePreset(preset);
    EXPECT_EQ(78, editor->getFacePreset().boundary);
    controller->setEditor(editor);
    EXPECT_EQ(60, editor->getFacePreset().boundary);
    EXPECT_GT(editor->getGutterWidth(), 22);
    preset.wordWrap = false;
    controller->setFacePreset(preset);
    shot = paint();
    EXPECT_EQ(1, editor->getLineCache().getLineEntry(0).subLineCount);
    controllers->destroyController(other);
}

TEST_F(EditorViewTest, EitherSideGoingAwayUnbindsTheOther) {
    corvel::DocumentController* other = controllers->createUntitledDocument();
    other->setEditor(editor);
    controllers->destroyController(other);
    EXPECT_EQ(nullptr, editor->getDocumentController());
    controller->setEditor(editor);
    Editor* second = Editor::create(host, 0);
    controller->setEditor(second);
    EXPECT_EQ(nullptr, editor->getDocumentController());
    delete second;
    EXPECT_EQ(nullptr, controller->getEditor());
    // A controller bound from the editor's side learns about its view too.
    editor->setDocumentController(controller);
    EXPECT_EQ(editor, controller->getEditor());
}

TEST_F(EditorViewTest, BadInputIsClampedNeverReadOutsideTheText) {
    setText(std::wstring(70000, L'x') + L"\nab");
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    editor->moveCaret(Selection::ID_START_OVER, corvel::EditorPositionMap::SMART_END, 0);
    EXPECT_TRUE(TextPosition(0, 70000).samePlace(caret()));
    editor->moveCaret(Selection::ID_START_OVER, corvel::EditorPositionMap::DOCUMENT_END, 0);
    EXPECT_TRUE(TextPosition(1, 2).samePlace(caret()));
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    TextPosition position;
    EXPECT_TRUE(editor->pointToPosition(-50, -50, position, false));
    EXPECT_EQ(0, position.line);
    EXPECT_EQ(0, position.offset);
    EXPECT_TRUE(editor->pointToPosition(5000, 5000, position, false));
    EXPECT_EQ(1, position.line);
    EXPECT_EQ(2, position.offset);
    controller->endEdit();
    editor->scrollTo(-5, -5, -5, false);
    EXPECT_EQ(0, editor->getTopIterator().line);
    EXPECT_EQ(0, editor->getHorizontalColumn());
    EXPECT_TRUE(editor->scrollTo(0, 99, 0, false));
    EXPECT_EQ(1, editor->getTopIterator().line);
    SendMessageW(editor->getHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(-3, -3));
    SendMessageW(editor->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(-3, -3));
    shot = paint();
}

std::vector<std::wstring> g_dropped;
void takeDrop(void*, Editor*, const std::vector<std::wstring>& paths) {
    g_dropped = paths;
}

TEST_F(EditorViewTest, DroppedFilesGoToTheOwnerAndDroppedTextIsInserted) {
    setText(L"abc\ndef");
    corvel::afDataObjectComposite* data =
        static_cast<corvel::afDataObjectComposite*>(editor->getDropTarget()->getDataObject());
    static_cast<corvel::afDataObjectText*>(data->findPart(CF_UNICODETEXT))->setText(L"XY", 2);
    EXPECT_NE(corvel::afDropAction::NONE,
              editor->acceptDrop(POINT{editor->getTextLeft() + CELL + 2, ROW + 5}, corvel::afDropAction::COPY));
    EXPECT_EQ(L"abc\ndXYef", text());
    // Files without a handler are refused; with one they reach it.
    static_cast<corvel::afDataObjectFiles*>(data->findPart(CF_HDROP))->setPaths({L"C:\\a.txt"});
    EXPECT_EQ(corvel::afDropAction::NONE, editor->acceptDrop(POINT{0, 0}, corvel::afDropAction::COPY));
    Editor::FileDropHandler handler;
    handler.drop = &takeDrop;
    editor->setFileDropHandler(handler);
    static_cast<corvel::afDataObjectFiles*>(data->findPart(CF_HDROP))->setPaths({L"C:\\a.txt", L"C:\\b.txt"});
    EXPECT_EQ(corvel::afDropAction::COPY, editor->acceptDrop(POINT{0, 0}, corvel::afDropAction::COPY));
    EXPECT_EQ(2u, g_dropped.size());
    EXPECT_EQ(L"abc\ndXYef", text());
}

// Wide enough that a 40-column text leaves room on both sides.
class EditorWideTest : public edtest::EditorFixture {
protected:
    EditorWideTest() { hostWidth = 800; }
};

TEST_F(EditorWideTest, DistractionFreeWrapsAtTheMarginCentredWithoutNumbersAndComesBack) {
    setText(std::wstring(100, L'x') + L"\nshort");
    corvel::FacePreset preset = controller->getFacePreset();
    preset.gutterLineNumbers = true;
    preset.wordWrap = false;
    preset.boundaryShow = true;
    preset.boundary = 40;
    editor->applyFacePreset(preset);
    const int numbered = editor->getGutterWidth();
    ASSERT_GT(numbered, 22);

    editor->setDistractionFree(true);
    std::unique_ptr<corveltest::DibTarget> shot = paint();
    EXPECT_EQ(22, editor->getGutterWidth());
    EXPECT_EQ(0, editor->getDigitCount());
    EXPECT_EQ(40 * CELL, editor->getTextContext().wrapWidth());
    EXPECT_EQ((client().right - 22 - 40 * CELL) / 2, editor->getLeftPadding());
    EXPECT_EQ(3, editor->getLineCache().getLineEntry(0).subLineCount);
    EXPECT_FALSE(editor->getShownPreset().boundaryShow);
    // The owner's preset is kept as given.
    EXPECT_TRUE(editor->getFacePreset().gutterLineNumbers);
    EXPECT_FALSE(editor->getFacePreset().wordWrap);

    // A preset given meanwhile is shown the same way, at its own margin.
    preset.boundary = 50;
    editor->applyFacePreset(preset);
    shot = paint();
    EXPECT_EQ(22, editor->getGutterWidth());
    EXPECT_EQ(50 * CELL, editor->getTextContext().wrapWidth());
    EXPECT_EQ((client().right - 22 - 50 * CELL) / 2, editor->getLeftPadding());

    editor->setDistractionFree(false);
    shot = paint();
    EXPECT_EQ(numbered, editor->getGutterWidth());
    EXPECT_EQ(0, editor->getLeftPadding());
    EXPECT_EQ(1, editor->getLineCache().getLineEntry(0).subLineCount);
    EXPECT_EQ(100, editor->getHorizontalRange());
    EXPECT_TRUE(editor->getShownPreset().boundaryShow);
}

} // namespace

// Caught in the real window: a document tab closed, then a new font size chosen in the
// preferences stopped the program. The closed tab's editor was deleted as an object, so its
// window was destroyed only after the editor's own part had gone, and it stayed among the
// font's listeners.
TEST_F(EditorTest, AnEditorLeavesTheFontsListenersHoweverItEnds) {
    corvel::FacePresetManager presets(nullptr, nullptr);
    corvel::EditorContext::get().facePresets = &presets;
    const size_t before = presets.fontChanged.size();
    const std::function<void(Editor*)> endings[] = {
        [](Editor* made) { delete made; },
        [](Editor* made) {
            DestroyWindow(made->getHandle());
            delete made;
        },
    };
    for (size_t way = 0; way < 2; ++way) {
        Editor* made = Editor::create(host, 0);
        ASSERT_NE(nullptr, made) << way;
        EXPECT_EQ(before + 1, presets.fontChanged.size()) << way;
        endings[way](made);
        EXPECT_EQ(before, presets.fontChanged.size()) << way;
    }
    // A change of font now reaches no editor that has gone.
    presets.setFont({L"CorvelMono"}, uitest::MONO_POINTS + 2, 0, 0);
    corvel::EditorContext::get().facePresets = nullptr;
}
