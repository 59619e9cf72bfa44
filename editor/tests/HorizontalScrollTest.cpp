// The horizontal scroll bar and the columns kept beside the caret: the bar comes with a line
// wider than the view in every editor, never with rows wrapped to the view whatever the font
// size, and a caret taken far right keeps its margin however it got there.
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using corvel::Editor;
using corvel::EditorPositionMap;
using corvel::Selection;

namespace {

class HorizontalScrollTest : public edtest::EditorFixture {
protected:
    static bool showsHorizontalBar(Editor* view) {
        return (GetWindowLongW(view->getHandle(), GWL_STYLE) & WS_HSCROLL) != 0;
    }
    // No bar, and nothing scrolled sideways.
    static ::testing::AssertionResult noBar(Editor* view) {
        if (!showsHorizontalBar(view) && view->getHorizontalColumn() == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "bar " << (showsHorizontalBar(view) ? "shown" : "hidden") << ", scrolled "
               << view->getHorizontalColumn() << " columns; range " << view->getHorizontalRange() << " columns, "
               << view->getVisibleColumns() << " shown";
    }
    // At least `margin` whole columns shown right of the caret.
    static ::testing::AssertionResult marginBesideCaret(Editor* view, const corvel::TextPosition& caret,
                                                        int32_t margin) {
        POINT at{};
        const bool inView = view->positionToPoint(caret, at);
        RECT area{};
        GetClientRect(view->getHandle(), &area);
        const int32_t free = (area.right - at.x) / CELL;
        if (inView && at.x >= view->getTextLeft() && free >= margin)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "caret at x " << at.x << (inView ? "" : " (out of view)") << ", " << free
               << " columns free right of it; scrolled " << view->getHorizontalColumn() << " of a range of "
               << view->getHorizontalRange() << ", " << view->getVisibleColumns() << " shown";
    }
    // The bar shown, over the range of the widest line.
    static ::testing::AssertionResult barShown(Editor* view, int32_t widest) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(view->getHandle(), SB_HORZ, &info);
        if (showsHorizontalBar(view) && info.nMax == widest - 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "bar " << (showsHorizontalBar(view) ? "shown" : "hidden") << " over 0.." << info.nMax << ", page "
               << info.nPage << "; the view knows a range of " << view->getHorizontalRange() << " columns, "
               << view->getVisibleColumns() << " shown";
    }
    // Handles what waits and paints what is invalid, a few rounds: a paint may post more.
    void paintWaiting(Editor* view) {
        for (int round = 0; round < 4; ++round) {
            pump();
            UpdateWindow(view->getHandle());
        }
    }
};

// Wide enough for rows of the least wrap width (30 characters) at three times the font size.
class HorizontalScrollWideTest : public HorizontalScrollTest {
protected:
    HorizontalScrollWideTest() { hostWidth = 1200; }
};

// Caught: a file opened into a second editor had no horizontal bar. Lines are measured as
// they are painted, outside any update, and the range they gave waited for an update that a
// view already laid out did not have.
TEST_F(HorizontalScrollTest, EveryEditorOfAWideFileShowsTheBar) {
    struct Case {
        const char* what;
        bool sizedFirst; // the editor has its size before it is bound, as a tab laid out already
    };
    const Case cases[] = {
        {"bound, then given its size", false},
        {"given its size, then bound", true},
        {"a third one, bound, then given its size", false},
    };
    const std::wstring wide = L"short\n" + std::wstring(200, L'w') + L"\nend";
    setText(wide);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    paintWaiting(editor);
    EXPECT_TRUE(barShown(editor, 200)) << "the first editor";
    Editor* shownBefore = editor;
    for (const Case& c : cases) {
        // The tab shown before goes behind the new one.
        ShowWindow(shownBefore->getHandle(), SW_HIDE);
        corvel::DocumentController* document = controllers->createUntitledDocument();
        document->setText(wide);
        Editor* view = Editor::create(host, 0);
        if (c.sizedFirst)
            view->setFrameRect(0, 0, hostWidth, hostHeight);
        document->setEditor(view);
        view->setFrameRect(0, 0, hostWidth, hostHeight);
        paintWaiting(view);
        EXPECT_TRUE(barShown(view, 200)) << c.what;
        shownBefore = view;
    }
}

// Caught: with wrapping on, a larger font brought a horizontal bar. The widest row was still
// counted in the smaller font's columns, more of them than the view shows in the larger one.
TEST_F(HorizontalScrollWideTest, WrappedRowsShowNoBarAtAnyFontSize) {
    struct Case {
        int points;
    };
    const Case cases[] = {{uitest::MONO_POINTS},
                          {2 * uitest::MONO_POINTS},
                          {3 * uitest::MONO_POINTS},
                          {uitest::MONO_POINTS / 2 + 1},
                          {uitest::MONO_POINTS}};
    std::wstring all;
    for (int i = 0; i < 30; ++i)
        all += L"word " + std::wstring(static_cast<size_t>(i % 9), L'x') + L" and more words to wrap " +
               std::to_wstring(i) + L" times over the width of the view, which is wide, and wider still\n";
    setText(all);
    corvel::FacePreset preset = controller->getFacePreset();
    preset.wordWrap = true;
    editor->applyFacePreset(preset);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    corvel::EditorContext& services = corvel::EditorContext::get();
    for (const Case& c : cases) {
        services.fallbackFontSize = c.points;
        editor->onFontChanged();
        paintWaiting(editor);
        EXPECT_TRUE(noBar(editor)) << c.points << " points";
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

// Caught: a long line pasted into a new document left the caret flush against the right
// edge, while typing to the same place kept columns free beside it. The bar the line brought
// took a row from the client, and the resize pulled the view back to the widest line's end
// (and a caret taken to the page's last row stood under the bar).
TEST_F(HorizontalScrollTest, ACaretTakenFarRightKeepsItsMargin) {
    using Move = std::function<void()>;
    struct Case {
        const char* what;
        std::wstring before; // the document's text first
        bool caretAtEnd;     // else at its start
        Move move;
    };
    const std::wstring line(120, L'p');
    const Move paste = [this, &line]() {
        // What a paste does: the clipboard's text inserted in one edit.
        controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
        controller->insertString(line);
        controller->endEdit();
    };
    const Move type = [this, &line]() {
        for (wchar_t key : line)
            SendMessageW(editor->getHandle(), WM_CHAR, key, 1);
    };
    const Move end = [this]() { editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::DOCUMENT_END, 0); };
    const Case cases[] = {
        {"pasted into a new document", L"", true, paste},
        {"pasted after a short line", L"short\n", true, paste},
        {"typed into a new document", L"", true, type},
        {"taken to the end of a long last line not painted yet", std::wstring(30, L'\n') + line, false, end},
        {"pasted, then the caret taken home and to the end", L"", true,
         [&]() {
             paste();
             editor->moveCaret(Selection::ID_START_OVER, EditorPositionMap::DOCUMENT_START, 0);
             paintWaiting(editor);
             end();
         }},
    };
    ShowWindow(host->getHandle(), SW_SHOWNA);
    for (const Case& c : cases) {
        // A document of its own: the widest line the view saw stays with its document.
        controller = controllers->createUntitledDocument();
        setText(c.before);
        controller->setEditor(editor);
        const int32_t last = c.caretAtEnd ? controller->getLineCount() - 1 : 0;
        setCaret(last, controller->getLineTextLength(last));
        paintWaiting(editor);
        ASSERT_FALSE(showsHorizontalBar(editor)) << c.what;
        c.move();
        paintWaiting(editor);
        EXPECT_TRUE(marginBesideCaret(editor, caret(), 5)) << c.what;
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

} // namespace
