// The horizontal scroll bar: it comes with a line wider than the view in every editor, and
// never with rows wrapped to the view, whatever the font size.
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>

using corvel::Editor;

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

} // namespace
