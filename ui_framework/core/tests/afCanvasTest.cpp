/*
 * Drives canvases over memory bitmaps and a test window, then checks what was drawn by reading
 * pixels, counting colours and querying the DC. Most tests create a target first, wrap its DC in a
 * canvas, draw, and inspect the target afterwards. Inner braces mark where a canvas must end
 * before the checks, because ending it is what restores the DC, copies a buffer back or closes a
 * paint cycle. The format test compares raw bytes of two surfaces instead of single pixels, and
 * the icon tests share helpers that build an icon and report where it landed.
 */
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afBitmap.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afCanvasPaint.h"
#include "corvel/ui/afCanvasRegion.h"
#include "corvel/ui/afCanvasWidget.h"
#include "corvel/ui/afIcon.h"

#include "support/DibTarget.h"
#include "support/TestWindow.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using corvel::afCanvas;
using corvel::afRect;
using corveltest::DibTarget;

namespace {

const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF RED = RGB(255, 0, 0);
const COLORREF BLUE = RGB(0, 0, 255);

TEST(afCanvasTest, EdgesLieInsideTheRectangle) {
    DibTarget target(20, 20);
    {
        auto canvas = afCanvas::create(target.dc());
        // The rectangle is half-open: columns 2 to 11 and rows 3 to 12, so the far lines fall on
        // 11 and 12 and not on 12 and 13.
        canvas->drawEdges(afRect(2, 3, 12, 13), 15, RED);
    }
    EXPECT_EQ(RED, target.pixel(2, 3));   // top-left
    EXPECT_EQ(RED, target.pixel(11, 3));  // top, last column
    EXPECT_EQ(RED, target.pixel(11, 12)); // right and bottom one pixel in
    EXPECT_EQ(RED, target.pixel(2, 12));
    EXPECT_EQ(WHITE, target.pixel(12, 5));
    EXPECT_EQ(WHITE, target.pixel(5, 13));
    EXPECT_EQ(WHITE, target.pixel(6, 7));
    // Top and bottom give 10 pixels each. Left and right add only 8 each, since their corner
    // pixels are already counted, which makes 36.
    EXPECT_EQ(10 * 2 + 8 * 2, target.count(RED));
}

TEST(afCanvasTest, EdgeFlagsPickTheSides) {
    // The pixels show the meaning of the flags: 1 is the left side, 2 the top, 4 the right and 8
    // the bottom. The points sit away from the corners, because a corner belongs to two sides and
    // could not tell them apart.
    struct Case {
        int flags;
        POINT inside;  // a pixel the flags draw
        POINT outside; // a pixel of another side
    } cases[] = {{1, {2, 8}, {11, 8}}, {2, {6, 3}, {6, 12}}, {4, {11, 8}, {2, 8}}, {8, {6, 12}, {6, 3}}};
    for (const Case& c : cases) {
        // A new target for each flag keeps a side drawn in one round from being seen in the next.
        DibTarget target(20, 20);
        // The canvas is a temporary, so it has already ended when the pixels are read.
        afCanvas::create(target.dc())->drawEdges(afRect(2, 3, 12, 13), c.flags, BLUE);
        EXPECT_EQ(BLUE, target.pixel(c.inside.x, c.inside.y)) << "flags " << c.flags;
        EXPECT_EQ(WHITE, target.pixel(c.outside.x, c.outside.y)) << "flags " << c.flags;
    }
}

TEST(afCanvasTest, FillAndTextRestoreTheDCColours) {
    DibTarget target(40, 20);
    // Unusual colours are set first, so finding them again afterwards cannot be mistaken for the
    // black and white a new DC starts with.
    SetBkColor(target.dc(), RGB(1, 2, 3));
    SetTextColor(target.dc(), RGB(4, 5, 6));
    SetBkMode(target.dc(), OPAQUE);
    {
        auto canvas = afCanvas::create(target.dc());
        canvas->fillRect(RED, afRect(5, 5, 15, 10));
        canvas->drawText(L"W", afRect(20, 0, 40, 20), BLUE, DT_SINGLELINE);
    }
    // The fill is 10 by 5 pixels. Equal counts for the whole target and for the rectangle show
    // that no red fell outside it.
    EXPECT_EQ(50, target.count(RED));
    EXPECT_EQ(50, target.count(RED, afRect(5, 5, 15, 10)));
    // How many pixels a glyph covers depends on the font, so the test asks only for some pure blue
    // inside the text rectangle.
    EXPECT_LT(0, target.count(BLUE, afRect(20, 0, 40, 20)));
    EXPECT_EQ(RGB(1, 2, 3), GetBkColor(target.dc()));
    EXPECT_EQ(RGB(4, 5, 6), GetTextColor(target.dc()));
    EXPECT_EQ(OPAQUE, GetBkMode(target.dc()));
}

TEST(afCanvasTest, EndingTheCanvasRestoresTheDC) {
    DibTarget target(10, 10);
    // Both objects are read before the canvas exists, since creating it already selects the stock
    // DC pen.
    HGDIOBJ font = GetCurrentObject(target.dc(), OBJ_FONT);
    HGDIOBJ pen = GetCurrentObject(target.dc(), OBJ_PEN);
    {
        auto canvas = afCanvas::create(target.dc());
        EXPECT_EQ(GetStockObject(DC_PEN), GetCurrentObject(target.dc(), OBJ_PEN));
        canvas->selectObject(GetStockObject(ANSI_FIXED_FONT));
        canvas->setViewportOrigin(3, 4);
        EXPECT_EQ(3, canvas->getViewportOrigin().x);
    }
    EXPECT_EQ(font, GetCurrentObject(target.dc(), OBJ_FONT));
    EXPECT_EQ(pen, GetCurrentObject(target.dc(), OBJ_PEN));
    POINT origin;
    GetViewportOrgEx(target.dc(), &origin);
    EXPECT_EQ(0, origin.x);
}

TEST(afCanvasTest, MetricsFollowTheSelectedFont) {
    DibTarget target(10, 10);
    auto canvas = afCanvas::create(target.dc());
    // A negative height asks for a character height in device units, without the internal leading,
    // so the two fonts differ clearly in size.
    HFONT small = CreateFontW(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    HFONT large = CreateFontW(-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    canvas->selectObject(small);
    int smallHeight = canvas->getLineHeight();
    canvas->selectObject(large);
    int largeHeight = canvas->getLineHeight();
    EXPECT_LT(smallHeight, largeHeight);
    // Read after the second selection, so the metrics have to be those of the large font. Line
    // height is the font height plus its external leading.
    const TEXTMETRICW& metrics = canvas->getTextMetrics();
    EXPECT_EQ(largeHeight, metrics.tmHeight + metrics.tmExternalLeading);
    // The canvas ends first so that the large font is no longer selected into the DC when it is
    // deleted.
    canvas.reset();
    DeleteObject(small);
    DeleteObject(large);
}

TEST(afCanvasTest, MeasureTextCountsWholeLines) {
    DibTarget target(10, 10);
    auto canvas = afCanvas::create(target.dc());
    int line = canvas->getLineHeight();
    ASSERT_LT(0, line);
    // Empty text has no width but still takes the height of one line.
    SIZE empty = canvas->measureText(L"", 100);
    EXPECT_EQ(0, empty.cx);
    EXPECT_EQ(line, empty.cy);
    // A width of 0 sets no limit: the text stays on one line and reports its natural width.
    SIZE one = canvas->measureText(L"one line", 0);
    EXPECT_EQ(line, one.cy);
    EXPECT_LT(0, one.cx);
    // At 40 pixels the text has to break. The height must then be an exact multiple of the line
    // height, with no partial line left over.
    SIZE wrapped = canvas->measureText(L"several words that wrap into lines", 40);
    EXPECT_LT(line, wrapped.cy);
    EXPECT_EQ(0, wrapped.cy % line);
    // In this form the second argument is a character count and the third the width limit. The
    // first 8 characters are the text measured above, so both widths must agree.
    SIZE prefix = canvas->measureText(L"one line and more", 8, 0); // only "one line"
    EXPECT_EQ(one.cx, prefix.cx);
}

TEST(afCanvasTest, ClipRegions) {
    DibTarget target(20, 20);
    auto canvas = afCanvas::create(target.dc());
    // A DC without a clip region reads back as null, not as an empty region.
    EXPECT_EQ(nullptr, canvas->getClipRegion());
    auto clip = corvel::afCanvasRegion::create(CreateRectRgn(5, 5, 10, 10));
    canvas->setClipRegion(clip.get());
    // This is a separate region object read from the canvas, so the checks below cover what was
    // really set.
    auto read = canvas->getClipRegion();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, afRect::compare(afRect(5, 5, 10, 10), read->getBox()));
    EXPECT_TRUE(read->containsRect(afRect(6, 6, 7, 7)));
    EXPECT_FALSE(read->containsRect(afRect(12, 12, 14, 14)));
    // The fill covers the whole target, but the clip lets through only 5 by 5 pixels. They are
    // counted while the canvas is still alive, as its fills go straight to the target.
    canvas->fillRect(RED, afRect(0, 0, 20, 20));
    EXPECT_EQ(25, target.count(RED));
    // Null takes the clip away again.
    canvas->setClipRegion(nullptr);
    EXPECT_EQ(nullptr, canvas->getClipRegion());
}

TEST(afCanvasTest, NullRegionHandlesThrow) {
    // Written out as try and catch because the message is checked as well as the exception type.
    try {
        corvel::afCanvasRegion::create(nullptr);
        FAIL() << "no exception";
    } catch (const zem::NullPointerException& e) {
        EXPECT_EQ(L"Handle to a region is NULL.", e.message());
    }
    auto region = corvel::afCanvasRegion::createEmpty();
    // Releasing hands the handle to the caller, who must delete it. The region object is left
    // without one, so asking it for its handle throws.
    HRGN handle = region->release();
    EXPECT_THROW(region->getHandle(), zem::NullPointerException);
    DeleteObject(handle);
}

TEST(afCanvasTest, BufferCopiesBackAtItsArea) {
    DibTarget target(30, 30);
    auto canvas = afCanvas::create(target.dc());
    // Declared outside the block so that the handle value can still be examined after the buffer
    // has ended.
    HBITMAP bitmap;
    {
        auto buffer = afCanvas::createBuffer(afRect(10, 5, 20, 15), *canvas, true);
        EXPECT_EQ(10, buffer->getRect().width());
        // Drawing uses the buffer's own coordinates, which start at 0, 0. That corner lands on 10,
        // 5 of the target.
        buffer->fillRect(RED, afRect(0, 0, 10, 10));
        buffer->fillRect(BLUE, afRect(0, 0, 1, 1));
        EXPECT_EQ(0, target.count(RED)); // nothing lands before the end
        bitmap = buffer->getBitmap();
    }
    EXPECT_EQ(BLUE, target.pixel(10, 5));
    // The area holds 100 pixels and one of them is blue. The same count over the whole target
    // shows nothing landed elsewhere.
    EXPECT_EQ(99, target.count(RED, afRect(10, 5, 20, 15)));
    EXPECT_EQ(99, target.count(RED));
    // Deleted although it was selected into the buffer's DC until the end.
    EXPECT_EQ(0u, GetObjectType(bitmap));
}

TEST(afCanvasTest, BufferWithoutCopyBackLeavesTheTarget) {
    DibTarget target(30, 30);
    auto canvas = afCanvas::create(target.dc());
    {
        // With false as the last argument the buffer is simply dropped at its end. It spans the
        // whole target, so a copy would show wherever it landed.
        auto buffer = afCanvas::createBuffer(afRect(0, 0, 30, 30), *canvas, false);
        buffer->fillRect(RED, afRect(0, 0, 30, 30));
    }
    EXPECT_EQ(0, target.count(RED));
}

TEST(afCanvasTest, FlushIsCutToTheClip) {
    DibTarget target(30, 30);
    auto buffer = afCanvas::createBufferFor(afRect(0, 0, 10, 10), target.dc());
    buffer->fillRect(RED, afRect(0, 0, 10, 10));
    // The buffer would land on 20 to 29 both ways. The clip ends at 25 and 23, which leaves 5
    // columns and 3 rows.
    RECT clip{0, 0, 25, 23};
    buffer->flush(20, 20, &clip);
    EXPECT_EQ(5 * 3, target.count(RED));
    // Without a clip the full 100 pixels land. They do not overlap the 15 from before, so the
    // counts add up, and the buffer's content is still there for a second flush.
    buffer->flush(0, 0, nullptr);
    EXPECT_EQ(100 + 15, target.count(RED));
}

// A memory DC over a top-down DIB of a given format (8 bits with a 216-colour table, 16 as 5-5-5
// or 5-6-5, 24, 32), and its bytes.
class FormatTarget {
public:
    FormatTarget(int width, int height, int bits, bool fields565 = false) {
        // BITMAPINFO declares a single colour entry, so this struct keeps room for a full table
        // straight after the header, where GDI looks for it.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        // A negative height makes the rows run from top to bottom.
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bits);
        info.header.biCompression = fields565 ? BI_BITFIELDS : BI_RGB;
        if (fields565) {
            // With BI_BITFIELDS three DWORD masks stand where the colour table would be, in the
            // order red, green, blue. Green has 6 bits and the others 5.
            DWORD* masks = reinterpret_cast<DWORD*>(info.colors);
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
            masks[2] = 0x001F;
        } else if (bits == 8) {
            // Builds a 6 by 6 by 6 colour cube in steps of 51. RGBQUAD starts with blue, so blue
            // changes fastest: entry 47 has blue 255, green 51 and red 51.
            for (int i = 0; i < 216; ++i)
                info.colors[i] = RGBQUAD{BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
            // A count of 0 would announce all 256 entries for 8 bits.
            info.header.biClrUsed = 216;
        }
        m_dc = CreateCompatibleDC(nullptr);
        // If creation fails m_bits stays null, which is what ok() reports.
        m_bitmap = CreateDIBSection(m_dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        // DIB rows are padded to a multiple of 4 bytes. At 61 pixels and 24 bits a row holds 183
        // bytes and takes 184, so 23 rows make 4232.
        m_size = static_cast<size_t>((width * bits + 31) / 32 * 4) * height;
    }
    ~FormatTarget() {
        // The first bitmap goes back in before the deletes, because a bitmap cannot be deleted
        // while it is selected into a DC.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // The destructor frees the handles, so a copy would free them twice.
    FormatTarget(const FormatTarget&) = delete;
    FormatTarget& operator=(const FormatTarget&) = delete;

    bool ok() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    bool sameBytes(const FormatTarget& other) const {
        // GDI may batch drawing calls. They must have finished before the bitmap memory is read
        // directly.
        GdiFlush();
        return m_size == other.m_size && std::memcmp(m_bits, other.m_bits, m_size) == 0;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    // Points into memory that belongs to m_bitmap and goes away with it.
    uint8_t* m_bits = nullptr;
    size_t m_size = 0;
};

// A buffer fills through its DC's brush where the bitmap allows it, and its fills must land as
// the canvas's opaque fills do: the same generated rectangles (some empty, inverted or past the
// edges) in the same colours, some through a clip, on each format.
TEST(afCanvasTest, BufferFillsLandAsOpaqueFillsDoOnEveryFormat) {
    const int WIDTH = 61, HEIGHT = 23;
    // The fixed seed gives the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937 random(20261215);
    const struct {
        int bits;
        bool fields565;
    } formats[] = {{8, false}, {16, false}, {16, true}, {24, false}, {32, false}};
    for (const auto& format : formats) {
        // Two equal surfaces: the canvas draws directly on one, and the buffer reaches the other
        // only through the flush at the end.
        FormatTarget plain(WIDTH, HEIGHT, format.bits, format.fields565);
        FormatTarget buffered(WIDTH, HEIGHT, format.bits, format.fields565);
        ASSERT_TRUE(plain.ok() && buffered.ok()) << format.bits << " bits";
        auto canvas = afCanvas::create(plain.dc());
        auto buffer = afCanvas::createBufferFor(afRect(0, 0, WIDTH, HEIGHT), buffered.dc());
        for (int n = 0; n < 300; ++n) {
            // Colour, rectangle and clip are drawn once per round and used for both canvases, so a
            // difference in the bytes can only come from the filling.
            const COLORREF color = RGB(random() % 256, random() % 256, random() % 256);
            // Horizontal values run from -10 to 69 and vertical ones from -10 to 29 on a surface
            // of 61 by 23. Right may come out below left, and bottom below top.
            RECT rect{static_cast<LONG>(random() % 80) - 10, static_cast<LONG>(random() % 40) - 10,
                      static_cast<LONG>(random() % 80) - 10, static_cast<LONG>(random() % 40) - 10};
            const bool clipped = n % 5 == 0;
            std::unique_ptr<corvel::afCanvasRegion> clip;
            if (clipped) {
                const int left = static_cast<int>(random() % 30), top = static_cast<int>(random() % 10);
                clip = corvel::afCanvasRegion::create(CreateRectRgn(
                    left, top, left + 5 + static_cast<int>(random() % 40), top + 3 + static_cast<int>(random() % 15)));
            }
            // The cast gives both list entries the same pointer type, which the loop needs to
            // deduce its list.
            for (afCanvas* each : {canvas.get(), static_cast<afCanvas*>(buffer.get())}) {
                each->setClipRegion(clip.get());
                each->fillRect(color, rect);
                // The clip is removed before its region object goes out of scope, and the next
                // round starts without one.
                each->setClipRegion(nullptr);
            }
        }
        buffer->flush(0, 0, nullptr);
        EXPECT_TRUE(plain.sameBytes(buffered)) << format.bits << " bits" << (format.fields565 ? " (5-6-5)" : "");
    }
}

TEST(afCanvasTest, AlphaBlendTakesPremultipliedPixels) {
    DibTarget target(10, 10);
    auto bitmap = corvel::afBitmap::create(4, 4);
    ASSERT_NE(nullptr, bitmap);
    uint8_t* bits = bitmap->getBits();
    // Pixels are stored as blue, green, red, alpha. Blue and green are left untouched at 0.
    for (int i = 0; i < 16; ++i) {
        bits[i * 4 + 2] = 128; // red 255 at alpha 128, premultiplied
        bits[i * 4 + 3] = 128;
    }
    // Over white, red gives 128 + 255 * 127 / 255 = 255 and green 0 + 127 = 127. The tolerance of
    // 2 allows for rounding. The bitmap covers 3 to 6 both ways, so 2, 2 and 7, 7 lie just outside
    // its corners.
    afCanvas::create(target.dc())->alphaBlendBitmap(*bitmap, 3, 3);
    COLORREF blended = target.pixel(4, 4);
    EXPECT_NEAR(255, GetRValue(blended), 2);
    EXPECT_NEAR(127, GetGValue(blended), 2);
    EXPECT_EQ(WHITE, target.pixel(2, 2));
    EXPECT_EQ(WHITE, target.pixel(7, 7));
}

HICON solidIcon(int size, COLORREF color) {
    DibTarget image(size, size, color);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, static_cast<HBITMAP>(GetCurrentObject(image.dc(), OBJ_BITMAP))};
    // CreateIconIndirect copies both bitmaps, so the mask can be deleted here and the colour image
    // can go when the function returns.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    return icon;
}

::testing::AssertionResult iconLandsAt(int gravity, const RECT& rect, int x, int y) {
    DibTarget target(60, 60);
    corvel::afIcon icon(solidIcon(16, RED), 16, true);
    afCanvas::create(target.dc())->drawIcon(rect, icon, gravity);
    // The icon has 16 * 16 = 256 pixels. All of them must be red inside the expected square and
    // there must be no red elsewhere, so a shifted or scaled icon fails.
    bool placed = target.count(RED) == 256 && target.count(RED, afRect(x, y, x + 16, y + 16)) == 256;
    if (placed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gravity 0x" << std::hex << gravity << std::dec << ": " << target.count(RED)
                                         << " red pixels, " << target.count(RED, afRect(x, y, x + 16, y + 16))
                                         << " at (" << x << ", " << y << ")";
}

TEST(afCanvasTest, IconGravity) {
    RECT area{10, 10, 50, 40};
    // Gravity 0 centres both ways: 10 + (40 - 16) / 2 = 22 and 10 + (30 - 16) / 2 = 17. In the
    // cases below the low digit places the icon across, 3 left and 5 right, and the next digit
    // does the same for top and bottom.
    EXPECT_TRUE(iconLandsAt(0, area, 22, 17));
    EXPECT_TRUE(iconLandsAt(0x03, area, 10, 17));
    EXPECT_TRUE(iconLandsAt(0x05, area, 34, 17));
    EXPECT_TRUE(iconLandsAt(0x33, area, 10, 10));
    EXPECT_TRUE(iconLandsAt(0x55, area, 34, 24));
    EXPECT_TRUE(iconLandsAt(0x05, RECT{10, 10, 20, 26}, 10, 10)); // never left of the rectangle
    DibTarget target(20, 20);
    corvel::afIcon icon(solidIcon(16, RED), 16, true);
    afCanvas::create(target.dc())->drawIcon(RECT{5, 5, 5, 20}, icon, 0);
    EXPECT_EQ(0, target.count(RED)); // empty rectangle
}

TEST(afCanvasTest, MenuCheckIsCentredInTheColours) {
    DibTarget target(40, 40);
    SetTextColor(target.dc(), RGB(7, 7, 7));
    int height = GetSystemMetrics(SM_CYMENUCHECK);
    afCanvas::create(target.dc())->drawMenuCheck(RECT{5, 0, 25, 40}, BLUE, RED);
    // The mark takes the system's height and the full width of 20, centred in the rectangle's 40
    // rows. With a height of 15 the band starts at row 12 and holds 300 pixels, each in one of the
    // two colours.
    int top = (40 - height) / 2;
    EXPECT_EQ(20 * height, target.count(BLUE) + target.count(RED));
    EXPECT_LT(0, target.count(RED, afRect(5, top, 25, top + height)));
    EXPECT_EQ(RGB(7, 7, 7), GetTextColor(target.dc()));
}

TEST(afCanvasTest, PaintCanvasReadsTheUpdateRegionAndValidates) {
    zemtest::TestWindow window;
    ShowWindow(window.handle(), SW_SHOWNOACTIVATE);
    window.drain();
    // Clears whatever showing the window left invalid, so the update region holds just the
    // rectangle added next.
    ValidateRect(window.handle(), nullptr);
    RECT dirty{3, 4, 30, 20};
    InvalidateRect(window.handle(), &dirty, FALSE);
    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    {
        auto paint = afCanvas::createPaint(window.handle(), font);
        EXPECT_EQ(0, afRect::compare(dirty, paint->getUpdateBox()));
        RECT client;
        GetClientRect(window.handle(), &client);
        EXPECT_EQ(client.right, paint->getClientRect().width());
        EXPECT_EQ(font, GetCurrentObject(paint->getDC(), OBJ_FONT));
        EXPECT_NE(nullptr, paint->getUpdateRegion());
    }
    // Ending the paint canvas validated the window, so no update region is left.
    EXPECT_FALSE(GetUpdateRect(window.handle(), nullptr, FALSE));
    // Two parts apart: the region read is theirs, in the client's coordinates, not its box.
    RECT other{40, 30, 60, 45};
    InvalidateRect(window.handle(), &dirty, FALSE);
    InvalidateRect(window.handle(), &other, FALSE);
    {
        auto paint = afCanvas::createPaint(window.handle(), font);
        // The expected region is the union of both parts. Its box also takes in points that lie in
        // neither, such as 35, 10, so comparing regions tells the parts from the box.
        HRGN expected = CreateRectRgnIndirect(&dirty);
        HRGN second = CreateRectRgnIndirect(&other);
        CombineRgn(expected, expected, second, RGN_OR);
        EXPECT_TRUE(EqualRgn(expected, paint->getUpdateRegion()));
        EXPECT_EQ(0, afRect::compare(RECT{3, 4, 60, 45}, paint->getUpdateBox()));
        DeleteObject(second);
        DeleteObject(expected);
    }
    EXPECT_FALSE(GetUpdateRect(window.handle(), nullptr, FALSE));
    auto widget = corvel::afCanvasWidget::create(window.handle(), font);
    EXPECT_EQ(font, GetCurrentObject(widget->getDC(), OBJ_FONT));
    widget.reset();

    // Given a DC (as with WM_PRINTCLIENT), the canvas neither begins nor ends a paint cycle.
    InvalidateRect(window.handle(), &dirty, FALSE);
    HDC given = GetDC(window.handle());
    HGDIOBJ givenFont = GetCurrentObject(given, OBJ_FONT);
    {
        auto paint = afCanvas::createPaint(window.handle(), font, given);
        EXPECT_EQ(given, paint->getDC());
        EXPECT_EQ(0, afRect::compare(dirty, paint->getUpdateBox()));
    }
    // The canvas had selected its own font into the given DC and must put the former one back,
    // since the DC stays in the caller's hands.
    EXPECT_EQ(givenFont, GetCurrentObject(given, OBJ_FONT));
    ReleaseDC(window.handle(), given);
    // The update region is still there, as nothing validated it.
    EXPECT_TRUE(GetUpdateRect(window.handle(), nullptr, FALSE));
}

} // namespace
