// Distraction-free mode wraps the text at the preset's margin, centred, and shows it whole:
// where the margin is wider than the view, the rows wrap at the view's edge.
#include "corvel/ui/afUnicodeContext.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class DistractionFreeTest : public edtest::EditorFixture {
protected:
    DistractionFreeTest() {
        hostWidth = 1200;
        hostHeight = 600;
    }
    // The wrap at the margin or at the view's edge, whichever is nearer; no horizontal bar.
    ::testing::AssertionResult showsTextWhole(int margin) {
        const int space = editor->getSpaceWidth();
        const int room = client().right - editor->getGutterWidth();
        const int expected = std::min(margin * space, room);
        const int wrap = editor->getTextContext().wrapWidth();
        const bool bar = (GetWindowLongW(editor->getHandle(), GWL_STYLE) & WS_HSCROLL) != 0;
        const int right = editor->getTextLeft() + wrap;
        if (wrap == expected && !bar && right <= client().right)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "wrap " << wrap << " (expected " << expected << "), text from " << editor->getTextLeft() << " to "
               << right << " in a client " << client().right << " wide, horizontal bar " << (bar ? "shown" : "hidden");
    }
};

// Caught: at a large font, distraction-free wrapped at the margin column however wide the
// screen was, and the text ran past the view's right edge.
TEST_F(DistractionFreeTest, RowsWrapAtTheMarginOrTheViewsEdgeWhicheverIsNearer) {
    struct Case {
        const char* what;
        int points;
        int width; // of the editor's frame
    };
    const int margin = 78;
    const Case cases[] = {
        {"the margin fits", uitest::MONO_POINTS, 1200},
        {"a narrower view", uitest::MONO_POINTS, 700},
        {"wide again", uitest::MONO_POINTS, 1200},
        {"a large font", 2 * uitest::MONO_POINTS, 1200},
        {"a large font in a narrower view", 2 * uitest::MONO_POINTS, 900},
        {"back to the font that fits", uitest::MONO_POINTS, 1200},
    };
    std::wstring all;
    for (int i = 0; i < 40; ++i)
        all += L"some words on line " + std::to_wstring(i) + L" that go on and on, past any margin a preset sets, " +
               L"until they wrap at last\n";
    setText(all);
    corvel::FacePreset preset = controller->getFacePreset();
    preset.boundary = margin;
    editor->applyFacePreset(preset);
    ShowWindow(host->getHandle(), SW_SHOWNA);
    editor->setDistractionFree(true);
    corvel::EditorContext& services = corvel::EditorContext::get();
    for (const Case& c : cases) {
        services.fallbackFontSize = c.points;
        editor->onFontChanged();
        editor->setFrameRect(0, 0, c.width, hostHeight);
        for (int round = 0; round < 4; ++round) {
            pump();
            UpdateWindow(editor->getHandle());
        }
        EXPECT_TRUE(showsTextWhole(margin)) << c.what;
    }
    ShowWindow(host->getHandle(), SW_HIDE);
}

} // namespace
