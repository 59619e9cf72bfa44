/*
 * Draws the drawables into a small memory surface and compares single pixels, and checks how they
 * deal with bounds, padding and listeners. Bounds must be set before drawing, as they decide where
 * a drawable paints. The nine-patch test counts renderings to show that its result is kept between
 * draws, then hands the drawable to a view. The last test counts the paint calls of a layered
 * helper window at creation and on request.
 */
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afColorDrawable.h"
#include "corvel/ui/afDrawableNinePatch.h"
#include "corvel/ui/afFrameDrawable.h"
#include "corvel/ui/afHelperWindow.h"
#include "corvel/ui/afLayout.h"
#include "support/TestWidgets.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace {

// A 32-bit memory surface to read pixels back from.
struct Surface {
    // Initialised before the constructor body runs, which selects the bitmap into it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    uint32_t* bits = nullptr;
    int width, height;
    Surface(int w, int h) : width(w), height(h) {
        bitmap = afBitmap::createDibSection(w, h, reinterpret_cast<void**>(&bits));
        old = SelectObject(dc, bitmap);
    }
    ~Surface() {
        // The former bitmap has to be selected back before this one can be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // COLORREF of a pixel (the section is top-down BGRA).
    COLORREF at(int x, int y) const {
        // Pending GDI drawing must be done before the memory is read.
        GdiFlush();
        // At 32 bits a row needs no padding, so the index is simply y * width + x. Red sits in
        // bits 16 to 23 here but in the low byte of a COLORREF, hence the reordering.
        uint32_t p = bits[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    HGDIOBJ old;
};

struct FrameCase {
    int edges;
    int x, y;
    COLORREF expected;
};

::testing::AssertionResult framePixel(const FrameCase& c) {
    // The bounds leave a margin of one pixel on each side, so a line drawn just outside them would
    // still hit the surface and be noticed.
    Surface surface(12, 12);
    auto frame = afFrameDrawable::create(RGB(255, 0, 0), RGB(0, 0, 255), c.edges);
    frame->setBounds(afRect(1, 1, 11, 11));
    {
        // The canvas lives only for the drawing and has ended before the pixel is read.
        std::unique_ptr<afCanvas> canvas = afCanvas::create(surface.dc);
        frame->draw(*canvas, nullptr);
    }
    COLORREF got = surface.at(c.x, c.y);
    if (got == c.expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "edges " << c.edges << " at " << c.x << "," << c.y << ": " << std::hex
                                         << got;
}

TEST(FrameDrawable, LinesLieInsideTheBounds) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), black = RGB(0, 0, 0);
    // Red is the line colour and blue the filling. With edges 15 the lines lie on 1 and 10, while
    // 11 is outside the bounds and keeps the black of an unpainted surface. Edges 0 fills up to
    // the corners, and edges 4 leaves the left side to the filling.
    const FrameCase cases[] = {
        {0, 1, 1, blue},  {0, 10, 10, blue}, {15, 1, 5, red},    {15, 10, 5, red},   {15, 5, 1, red},
        {15, 5, 10, red}, {15, 5, 5, blue},  {15, 11, 5, black}, {15, 5, 11, black}, {4, 1, 5, blue},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(framePixel(c));
}

TEST(ColorDrawable, FillsItsBounds) {
    Surface surface(4, 4);
    auto fill = afColorDrawable::create(RGB(1, 2, 3));
    // Right is exclusive: column 1 is the last one filled and column 2 stays black.
    fill->setBounds(afRect(0, 0, 2, 4));
    std::unique_ptr<afCanvas> canvas = afCanvas::create(surface.dc);
    fill->draw(*canvas, nullptr);
    EXPECT_EQ(RGB(1, 2, 3), surface.at(1, 3));
    EXPECT_EQ(RGB(0, 0, 0), surface.at(2, 0));
}

TEST(NinePatchDrawable, RendersAgainOnlyForANewSize) {
    auto bitmap = afBitmap::create(6, 6);
    // The patch is declared before the drawable and the view, so it is destroyed after both. The
    // drawable is given only its address.
    afNinePatch patch(std::move(bitmap), afRect(2, 2, 4, 4), afRect(1, 2, 3, 4));
    auto drawable = afDrawableNinePatch::create(&patch);
    Surface surface(40, 40);
    std::unique_ptr<afCanvas> canvas = afCanvas::create(surface.dc);
    // The first draw renders at 20 by 10, and the second uses that result again.
    drawable->setBounds(afRect(0, 0, 20, 10));
    drawable->draw(*canvas, nullptr);
    drawable->draw(*canvas, nullptr);
    EXPECT_EQ(1, drawable->getRenderCount());
    drawable->setBounds(afRect(5, 5, 25, 15)); // moved, same size
    drawable->draw(*canvas, nullptr);
    EXPECT_EQ(1, drawable->getRenderCount());
    // Now 25 by 10, so the kept rendering no longer fits and a second one is made.
    drawable->setBounds(afRect(5, 5, 30, 15));
    drawable->draw(*canvas, nullptr);
    EXPECT_EQ(2, drawable->getRenderCount());
    // A view takes the nine-patch's padding and listens to the drawable.
    afLayout view(nullptr);
    // Ownership passes to the view, so from here on the drawable can be reached only through it.
    view.setBackground(std::move(drawable));
    EXPECT_EQ(2, view.getPadding().top);
    EXPECT_EQ(&view, static_cast<afDrawable*>(view.getBackground())->getListener());
}

TEST(Drawable, BoundsWithoutAListenerChangeSilently) {
    // Nobody listens to this drawable, so setting its bounds must work without anyone to notify.
    afColorDrawable fill(0);
    fill.setBounds(afRect(1, 2, 3, 4));
    EXPECT_EQ(3, fill.getBounds().right);
    RECT padding;
    // A plain colour has no padding and says so by returning false. The rectangle is not read
    // afterwards.
    EXPECT_FALSE(fill.getPadding(padding));
}

class CountingHelper : public afHelperWindow {
public:
    CountingHelper() : afHelperWindow(nullptr) {}
    bool buildSeed(Seed& seed) override {
        // The base fills in the seed first, so that the position and size set below replace its
        // values and not the other way round.
        afHelperWindow::buildSeed(seed);
        seed.x = 10;
        seed.y = 10;
        seed.width = 30;
        seed.height = 20;
        return true;
    }
    void onLayeredPaint(afCanvas& canvas, int, int, int width, int height) override {
        ++paints;
        canvas.fillRect(RGB(9, 9, 9), afRect(0, 0, width, height));
    }
    int paints = 0;
};

TEST(HelperWindow, PaintsOnceAtCreation) {
    // Declared first, so the resources are still there when the helper is destroyed.
    uitest::WithResources resources;
    CountingHelper helper;
    EXPECT_FALSE(helper.isShown());
    helper.create();
    // Creating the window has painted it once already, without a call to updateLayered and
    // although it is not reported as shown before.
    EXPECT_EQ(1, helper.paints);
    // Every bit of the mask has to be set. Other style bits may be present and are ignored.
    EXPECT_EQ(0x000800A8u, helper.getExStyle() & 0x000800A8u);
    // An explicit update paints again, even though nothing has changed.
    helper.updateLayered();
    EXPECT_EQ(2, helper.paints);
}

} // namespace
