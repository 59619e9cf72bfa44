// A scroll bar whose thumb alone moved with its range is drawn after a pause rather than
// with the keystroke; what the window shows once it is drawn must be what drawing every
// change at once shows.
#include "support/EditorFixture.h"
#include "support/ScrollBarTwins.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class ScrollBarDrawTest : public edtest::EditorFixture {
protected:
    static SCROLLINFO barValues(HWND hwnd) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(hwnd, SB_HORZ, &info);
        return info;
    }
    // The tracking a press on the bar starts ends when the window loses the mouse.
    static void CALLBACK endTracking(HWND, UINT, UINT_PTR, DWORD) { ReleaseCapture(); }
    // A press on the horizontal bar's thumb, let go of at once without a move.
    static void pressThumb(HWND hwnd) {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof(bar);
        ASSERT_TRUE(GetScrollBarInfo(hwnd, OBJID_HSCROLL, &bar));
        const int x = bar.rcScrollBar.left + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
        const int y = (bar.rcScrollBar.top + bar.rcScrollBar.bottom) / 2;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, endTracking);
        SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTHSCROLL, MAKELPARAM(x, y));
        KillTimer(nullptr, timer);
    }
};

TEST_F(ScrollBarDrawTest, TypingIntoTheWidestLineLetsTheHorizontalBarWaitUntilAPressOnIt) {
    edtest::ScrollBarTwins twins(*controllers, 420, 260);
    twins.setText(letterLines(40, 20));
    // The line grows past the page: the bar appears at once.
    twins.typeAt(3, 0, std::wstring(40, L'x'));
    ASSERT_EQ("", twins.compare());
    // Each key at the line's start, in view, now moves the thumb alone.
    twins.typeAt(3, 0, L"yyyyyyyyyy");
    EXPECT_TRUE(twins.waiting()->isScrollBarDrawWaiting());
    EXPECT_FALSE(twins.plain()->isScrollBarDrawWaiting());
    EXPECT_EQ("", twins.compare());
    EXPECT_EQ(barValues(twins.plain()->getHandle()).nMax, barValues(twins.waiting()->getHandle()).nMax);
    // The bar's own tracking reads what it was set to: a press on its thumb finds the values
    // of every key, and scrolls nowhere.
    twins.typeAt(3, 0, L"yyyyyyyyyy");
    ASSERT_TRUE(twins.waiting()->isScrollBarDrawWaiting());
    const SCROLLINFO plain = barValues(twins.plain()->getHandle());
    pressThumb(twins.waiting()->getHandle());
    const SCROLLINFO waiting = barValues(twins.waiting()->getHandle());
    EXPECT_FALSE(twins.waiting()->isScrollBarDrawWaiting());
    EXPECT_EQ(plain.nMax, waiting.nMax);
    EXPECT_EQ(plain.nPos, waiting.nPos);
}

TEST_F(ScrollBarDrawTest, TypingAtTheRightEdgeLetsTheBarWaitWhileACaretMoveAloneDrawsAtOnce) {
    edtest::ScrollBarTwins twins(*controllers, 420, 260);
    twins.setText(letterLines(40, 20));
    twins.typeAt(3, 1000, std::wstring(40, L'x'));
    ASSERT_EQ("", twins.compare());
    SCROLLINFO before{};
    before.cbSize = sizeof(SCROLLINFO);
    before.fMask = SIF_ALL;
    GetScrollInfo(twins.waiting()->getHandle(), SB_HORZ, &before);
    // Each key at the line's end scrolls the view a column: the thumb moves with the position.
    twins.typeAt(3, 1000, L"yyyyyy");
    EXPECT_TRUE(twins.waiting()->isScrollBarDrawWaiting());
    EXPECT_EQ("", twins.compare());
    EXPECT_GT(barValues(twins.waiting()->getHandle()).nPos, before.nPos);
    // The caret put back in the line without an edit scrolls back: drawn at once.
    twins.typeAt(3, 1000, L"zz");
    ASSERT_TRUE(twins.waiting()->isScrollBarDrawWaiting());
    twins.typeAt(3, 12, L"");
    EXPECT_FALSE(twins.waiting()->isScrollBarDrawWaiting());
    EXPECT_EQ("", twins.compare());
}

TEST_F(ScrollBarDrawTest, AScrollDrawsAtOnceAndTakesWhatWaitedWithIt) {
    edtest::ScrollBarTwins twins(*controllers, 420, 260);
    twins.setText(letterLines(60, 20));
    twins.insert(0, L"\n\n\n");
    EXPECT_TRUE(twins.waiting()->isScrollBarDrawWaiting());
    twins.scroll(true, SB_LINEDOWN);
    EXPECT_FALSE(twins.waiting()->isScrollBarDrawWaiting());
    EXPECT_EQ("", twins.compare());
}

TEST_F(ScrollBarDrawTest, WaitingBarsShowWhatDrawingAtOnceShowsOverGeneratedEdits) {
    edtest::ScrollBarTwins twins(*controllers, 420, 260);
    std::mt19937 random(4711);
    for (int round = 0; round < 12; ++round) {
        twins.setText(letterLines(static_cast<int>(random() % 40), static_cast<int>(random() % 50)));
        for (int step = 0; step < 10; ++step) {
            const int32_t length = twins.controller(0)->getTextLength();
            const int32_t at = length > 0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1)) : 0;
            switch (random() % 6) {
            case 0:
                twins.typeAt(static_cast<int32_t>(random() % 50), static_cast<int32_t>(random() % 60),
                             std::wstring(1 + random() % 12, static_cast<wchar_t>(L'k' + random() % 8)));
                break;
            case 1:
                twins.insert(at, std::wstring(1 + random() % 4, L'\n'));
                break;
            case 2:
                twins.remove(at, static_cast<int32_t>(1 + random() % 30));
                break;
            case 3:
                twins.insert(at, std::wstring(1 + random() % 90, L'w'));
                break;
            case 4:
                twins.scroll(random() % 2 == 0, static_cast<int>(random() % 2 == 0 ? SB_LINEDOWN : SB_PAGEDOWN));
                break;
            default:
                twins.scroll(random() % 2 == 0, SB_TOP);
                break;
            }
            if (random() % 3 == 0) {
                const std::string differs = twins.compare();
                ASSERT_EQ("", differs) << "round " << round << ", step " << step;
            }
        }
        const std::string differs = twins.compare();
        ASSERT_EQ("", differs) << "round " << round;
    }
}

} // namespace
