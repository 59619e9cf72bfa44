/*
 * Drives a tab control in a real window and checks which page shows, where it lies and which keys
 * switch tabs. The first tests share a fixture with three tabs whose pages are children of the
 * control. They change tabs in three ways, through a native selection with its notification,
 * through setCurrentTab and through Ctrl+Tab, and compare the visible pages with the current tab.
 * The last test makes the control a window's content view, where page frames are right only after
 * the window's deferred layout has run, so it drains messages before measuring.
 */
#include "corvel/widgets/afControlTabs.h"
#include "WidgetHost.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afWindow.h"
#include "corvel/widgets/afContainer.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::makeEvent;

namespace {

struct TabsTest : ::testing::Test {
    void SetUp() override {
        ShowWindow(host.getHandle(), SW_SHOWNOACTIVATE);
        tabs = afControlTabs::create(&host);
        tabs->setFrameRect(0, 0, 300, 200);
        for (int i = 0; i < 3; ++i) {
            // Each page is a child of the control before it becomes a tab; addTab answers the new
            // tab's index, counted from 0.
            pages[i] = afContainer::create(tabs);
            EXPECT_EQ(i, tabs->addTab(L"Page " + std::to_wstring(i), pages[i]));
        }
    }
    // Selects a tab as a click does: the native selection, then the control's notification.
    void click(int index) {
        // TCM_SETCURSEL sends no TCN_SELCHANGE by itself, so the notification has to follow by
        // hand. By then the native selection has already moved.
        SendMessageW(tabs->getHandle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        NMHDR header{tabs->getHandle(), 0, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(host.getHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    // Answers whether the control claimed the key. The modifiers are the afKey flags shifted down
    // by 8.
    bool key(int modifiers) {
        afEvent event = makeEvent(tabs->getHandle(), WM_KEYDOWN, VK_TAB, 0, 0, modifiers);
        return tabs->onKeyDown(&event);
    }
    ::testing::AssertionResult shows(int index) {
        // Collects the indexes of the visible pages in one string, so a page left showing is
        // caught too: with pages 0 and 2 visible it reads "02", which is not the expected "2".
        std::string shown;
        for (int i = 0; i < 3; ++i) {
            if (pages[i]->isVisible())
                shown += std::to_string(i);
        }
        std::string expected = std::to_string(index);
        if (shown == expected && tabs->getCurrentTab() == index && tabs->getCurrentPage() == pages[index])
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "pages shown: '" << shown << "', selected tab " << tabs->getCurrentTab() << "; expected " << index;
    }

    HostWindow host;
    afControlTabs* tabs = nullptr;
    afView* pages[3] = {};
};

TEST_F(TabsTest, OnlyTheSelectedTabsPageShows) {
    EXPECT_EQ(3, tabs->getTabCount());
    EXPECT_EQ(pages[1], tabs->getPage(1));
    EXPECT_EQ(nullptr, tabs->getPage(3));
    EXPECT_FALSE(pages[0]->isVisible() || pages[1]->isVisible() || pages[2]->isVisible());
    EXPECT_EQ(nullptr, tabs->getCurrentPage());
    click(2);
    EXPECT_TRUE(shows(2));
    tabs->setCurrentTab(1);
    EXPECT_TRUE(shows(1));
    EXPECT_EQ(pages[1], tabs->getCurrentPage());
    tabs->setCurrentTab(3); // outside the tabs: nothing changes
    tabs->setCurrentTab(-1);
    EXPECT_TRUE(shows(1));
}

TEST_F(TabsTest, PagesKeepClearOfTheTabStrip) {
    tabs->setCurrentTab(0);
    // With TRUE the message grows a display rectangle to the window rectangle around it. From an
    // empty one, left and top come back as zero or less, right and bottom as the border widths: a
    // left of -4 means a padding of 5 + 4 = 9.
    RECT margins{0, 0, 0, 0};
    SendMessageW(tabs->getHandle(), TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&margins));
    const afRect& padding = tabs->getContentView()->getPadding();
    EXPECT_EQ(5 - margins.left, padding.left);
    EXPECT_EQ(5 - margins.top, padding.top);
    EXPECT_EQ(margins.right + 5, padding.right);
    EXPECT_EQ(margins.bottom + 5, padding.bottom);
    EXPECT_GT(padding.top, 5); // the strip's height is in it
}

TEST_F(TabsTest, CtrlTabStepsRoundOnlyWhenSwitchingIsOn) {
    tabs->setCurrentTab(2);
    EXPECT_FALSE(key(afKey::CTRL >> 8));
    tabs->enableKeyboardSwitching();
    // Forward from tab 2, the last, wraps to 0; with Shift it wraps back from 0 to 2.
    EXPECT_TRUE(key(afKey::CTRL >> 8));
    EXPECT_TRUE(shows(0));
    EXPECT_TRUE(key((afKey::CTRL | afKey::SHIFT) >> 8));
    EXPECT_TRUE(shows(2));
    EXPECT_FALSE(key(0)); // Tab alone is not the tabs' key
    EXPECT_TRUE(shows(2));
}

TEST_F(TabsTest, AListenerThatRefusesKeepsThePreviousTab) {
    tabs->setCurrentTab(0);
    // Refuses until allow is set, and keeps the pages of the latest question.
    struct Asked {
        afView* from = nullptr;
        afView* to = nullptr;
        bool allow = false;
    } asked;
    tabs->canChangeListeners().add(
        [](void* data, afView* from, afView* to) {
            auto* record = static_cast<Asked*>(data);
            record->from = from;
            record->to = to;
            return record->allow;
        },
        &asked);
    // The native selection is on tab 1 before the listener is asked, so a refusal has to leave tab
    // 0 current again, not merely skip the page change.
    click(1);
    EXPECT_EQ(pages[0], asked.from);
    EXPECT_EQ(pages[1], asked.to);
    EXPECT_TRUE(shows(0));
    asked.allow = true;
    click(1);
    EXPECT_TRUE(shows(1));
}

// A window whose content view is the tab control; unmapped (mapping is slow under a bare
// display), laid out by its own deferred layout pass.
class TabsWindow : public afWindow {
public:
    TabsWindow() : afWindow(nullptr) {}
    bool buildSeed(Seed& seed) override {
        // The base fills the seed first, so that the position and size set below are the ones that
        // last.
        afWindow::buildSeed(seed);
        seed.x = 50;
        seed.y = 50;
        seed.width = 400;
        seed.height = 300;
        return true;
    }
};

// The cases run in order on one window, so each starts from the tab and the size the one before it
// left.
struct ContentCase {
    const char* what;
    int selected;
    int windowWidth; // 0 keeps the window's size
};

// Caught: with the tab control as a window's content view, the selected tab's page got
// the rectangle (0,0,0,0).
TEST(TabsAsContentTest, TheSelectedPageFillsTheControlInsideItsStrip) {
    // Declared before the window, so it is destroyed after it.
    uitest::WithResources resources;
    TabsWindow window;
    window.create();
    afControlTabs* tabs = afControlTabs::create(&window);
    window.setContentView(tabs);
    afContainer* pages[3] = {};
    for (int i = 0; i < 3; ++i) {
        pages[i] = afContainer::create(tabs);
        tabs->addTab(L"Page " + std::to_wstring(i), pages[i]);
    }
    widgetstest::drainMessages();
    const ContentCase cases[] = {
        {"the first tab selected once laid out", 0, 0},
        {"another tab", 2, 0},
        {"back to the one between", 1, 0},
        {"the same tab in a wider window", 1, 520},
        {"another tab in a narrower window", 0, 450},
    };
    for (const ContentCase& c : cases) {
        // Only the width varies: 520 gives a right edge of 570, while top 50 and bottom 350 keep
        // the height at 300.
        if (c.windowWidth)
            window.setWindowFrame(afRect(50, 50, 50 + c.windowWidth, 350));
        tabs->setCurrentTab(c.selected);
        widgetstest::drainMessages();
        RECT client;
        GetClientRect(tabs->getHandle(), &client);
        const afRect& padding = tabs->getContentView()->getPadding();
        const afRect expected(padding.left, padding.top, client.right - padding.right, client.bottom - padding.bottom);
        const afRect frame = pages[c.selected]->getFrame();
        // The window is never narrower than 400, so a client this wide shows that the control was
        // really stretched to it and did not keep some small size of its own.
        EXPECT_GT(client.right, 300) << c.what;
        EXPECT_EQ(0, afRect::compare(expected, frame))
            << c.what << ": page at " << frame.left << "," << frame.top << " - " << frame.right << "," << frame.bottom
            << "; expected " << expected.left << "," << expected.top << " - " << expected.right << ","
            << expected.bottom;
        RECT shown;
        // The native window is measured as well as the stored frame. GetWindowRect answers in
        // screen coordinates, so only width and height can be compared.
        GetWindowRect(pages[c.selected]->getHandle(), &shown);
        EXPECT_EQ(expected.width(), shown.right - shown.left) << c.what;
        EXPECT_EQ(expected.height(), shown.bottom - shown.top) << c.what;
    }
}

} // namespace
