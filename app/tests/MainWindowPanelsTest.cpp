// The main window's panels: the slot-switching keys of the current dock, the sidebar and
// bottom bar settings, distraction-free mode, where the keyboard goes when a panel takes or
// gives it up, and the "Messages" tab moved between docks or closed.
#include "corvel/app/LogWindow.h"
#include "corvel/app/MainWindow.h"
#include "corvel/app/MainWindowHost.h"
#include "corvel/app/Tabs.h"
#include "corvel/app/TabsSidebar.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afViewVirtual.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afControlSplitter.h"
#include "corvel/widgets/afDockSlot.h"
#include "support/ShellServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvel;

namespace {

// Swallows the command line and update calls and records the two that the panel tests read. The
// distraction-free calls are kept as a sequence, so a missing, repeated or misordered call shows
// when the vector is compared.
class QuietHost : public MainWindowHost {
public:
    void handleCommandLine(const wchar_t*) override {}
    void checkForUpdates(bool) override {}
    void setDocumentsDistractionFree(bool on) override { distractionFree.push_back(on); }
    void restoreSidebarPages() override { ++sidebarPagesRestored; }
    std::vector<bool> distractionFree;
    int sidebarPagesRestored = 0;
};

// Document tabs of plain views, one per slot.
class PlainSlots : public afDockSlotController {
public:
    PlainSlots() : afDockSlotController(0x2b0d47e1u) {}
    // The view is made inside the slot's dock, and this controller keeps no pointer to it.
    afView* createSlotView(afDockSlot* slot) override { return new afViewVirtual(slot->getDock()); }
};

class MainWindowPanelsTest : public ::testing::Test {
public:
    // Later tests fetch these four values with getValue() and use the result without a check, so
    // they depend on the declarations here. The order is configuration, window, services: bind()
    // needs the handle that exists only after create().
    void SetUp() override {
        ConfigManager::setCurrent(&m_config);
        Config& config = m_config.getConfig();
        config.declareValue(L"app.sidebar.left.visible", ConfigValue::TYPE_BOOL)->setBool(false);
        config.declareValue(L"app.sidebar.left.width", ConfigValue::TYPE_INT)->setInt(256);
        config.declareValue(L"app.sidebar.bottom.visible", ConfigValue::TYPE_BOOL)->setBool(false);
        config.declareValue(L"app.sidebar.bottom.width", ConfigValue::TYPE_INT)->setInt(256);
        m_window = new MainWindow(&m_host);
        m_window->create();
        m_services.bind(m_window->getHandle());
    }
    // The window goes first, then whatever it left in the queue is handled while the configuration
    // is still current. Clearing the current configuration comes last, and keeps a pointer to this
    // fixture's m_config from outliving the fixture.
    void TearDown() override {
        delete m_window;
        uitest::drainMessages();
        ConfigManager::setCurrent(nullptr);
    }

    // Slots come back in the order they were added, which KeyCase positions rely on. The data
    // words are the numbers 1 to count cast to pointers: distinct, not null, and never to be
    // dereferenced, since nothing lies behind them.
    std::vector<afDockSlot*> addDocuments(int count) {
        std::vector<afDockSlot*> slots;
        for (int i = 0; i < count; ++i)
            slots.push_back(m_window->getDocumentTabs()->addSlot(&m_documents, reinterpret_cast<void*>(i + 1)).second);
        return slots;
    }

    // The key as the window's key-down listeners get it.
    bool press(int keyCode) {
        // The key and its modifiers travel together in event.code, for example afKey::ALT | '3',
        // while the message's own wParam stays 0. The handler is called directly, so the result
        // depends neither on the keyboard focus nor on the keys physically held. The return value
        // tells whether the window consumed the key.
        afEvent event(MSG{m_window->getHandle(), WM_KEYDOWN, 0, 0, 0, {0, 0}}, 0);
        event.code = static_cast<uint32_t>(keyCode);
        return m_window->onSlotKey(&event);
    }

    // Google Test calls TearDown() before it destroys the fixture, so the configuration, the host
    // and the slot controller declared here are still alive while the window that uses them is
    // deleted.
    apptest::ShellServices m_services;
    ConfigManager m_config;
    QuietHost m_host;
    PlainSlots m_documents;
    MainWindow* m_window = nullptr;
};

// Consumed and moved are separate expectations: a switching key can be consumed and still leave
// the active tab where it was.
struct KeyCase {
    const char* what;
    int keyCode;
    int activeBefore; // position of the active slot before the key
    bool consumed;
    int activeAfter;
};

::testing::AssertionResult switchesTo(MainWindowPanelsTest& test, Tabs* dock, const std::vector<afDockSlot*>& slots,
                                      const KeyCase& c) {
    // Each case sets its own starting tab, so the cases do not depend on one another's outcome.
    // Indexing slots by position works only as long as no test step has reordered the dock.
    dock->setActiveSlot(slots[c.activeBefore]);
    bool consumed = test.press(c.keyCode);
    int after = dock->getSlotIndex(dock->getActiveSlot());
    if (consumed != c.consumed || after != c.activeAfter)
        return ::testing::AssertionFailure() << c.what << ": consumed " << consumed << ", active " << after;
    return ::testing::AssertionSuccess();
}

} // namespace

// Google Test names a suite after its fixture, so this alias gives the key tests a suite name of
// their own without a second fixture class.
typedef MainWindowPanelsTest MainWindowKeysTest;

TEST_F(MainWindowKeysTest, SlotKeysSwitchTheCurrentDocksTabs) {
    // Alt with digit n asks for position n - 1, and Ctrl+Tab wraps round: with three tabs it goes
    // from 2 to 0, and with Shift from 0 to 2. Alt+5 asks for position 4, which does not exist;
    // the key is still consumed and the active tab stays. Only keys that are not switching keys at
    // all, such as Alt+A or a plain Tab, are passed on.
    std::vector<afDockSlot*> slots = addDocuments(3);
    const KeyCase cases[] = {
        {"Alt+1", afKey::ALT | '1', 2, true, 0},
        {"Alt+3", afKey::ALT | '3', 0, true, 2},
        {"Ctrl+Shift+Alt+2 counts as Alt+2", afKey::ALT | afKey::CTRL | afKey::SHIFT | '2', 0, true, 1},
        {"Alt+5 past the last tab", afKey::ALT | '5', 1, true, 1},
        {"Ctrl+Tab on the last tab", afKey::CTRL | VK_TAB, 2, true, 0},
        {"Shift+Ctrl+Tab on the first tab", afKey::CTRL | afKey::SHIFT | VK_TAB, 0, true, 2},
        {"Ctrl+Tab", afKey::CTRL | VK_TAB, 0, true, 1},
        {"Alt+A is not a switching key", afKey::ALT | 'A', 1, false, 1},
        {"plain Tab is not one", VK_TAB, 1, false, 1},
    };
    for (const KeyCase& c : cases)
        EXPECT_TRUE(switchesTo(*this, m_window->getDocumentTabs(), slots, c));
}

TEST_F(MainWindowKeysTest, AltThreeWithTwoTabsDoesNothing) {
    std::vector<afDockSlot*> slots = addDocuments(2);
    m_window->getDocumentTabs()->setActiveSlot(slots[1]);
    // The nearest miss: two tabs have positions 0 and 1, and Alt+3 asks for position 2. The key
    // must still be reported as consumed, so that it is not handled further as ordinary input.
    EXPECT_TRUE(press(afKey::ALT | '3'));
    EXPECT_EQ(slots[1], m_window->getDocumentTabs()->getActiveSlot());
}

TEST_F(MainWindowPanelsTest, WithoutSettingsBothPanelsStartHiddenAt256) {
    // Nothing was changed since SetUp(), so what is restored are the values declared there: false
    // and 256 for both panels. The splitters carry the size even while their panels are hidden.
    m_window->restorePlacement(m_config.getConfig());
    EXPECT_FALSE(m_window->getSidebar()->isVisible());
    EXPECT_FALSE(m_window->getBottomBar()->isVisible());
    EXPECT_EQ(256, m_window->getLeftSplitter()->getSize());
    EXPECT_EQ(256, m_window->getBottomSplitter()->getSize());
}

TEST_F(MainWindowPanelsTest, SavedSizesComeBackAndANegativeOneAsZero) {
    Config& config = m_config.getConfig();
    config.getValue(L"app.sidebar.left.visible")->setBool(true);
    // A size below zero is raised to 0 on restoring, so -40 gives a splitter of 0, while the 120
    // of the bottom bar passes through unchanged.
    config.getValue(L"app.sidebar.left.width")->setInt(-40);
    config.getValue(L"app.sidebar.bottom.visible")->setBool(true);
    config.getValue(L"app.sidebar.bottom.width")->setInt(120);
    m_window->restorePlacement(config);
    EXPECT_TRUE(m_window->getSidebar()->isVisible());
    EXPECT_EQ(0, m_window->getLeftSplitter()->getSize());
    EXPECT_TRUE(m_window->getBottomBar()->isVisible());
    EXPECT_EQ(120, m_window->getBottomSplitter()->getSize());

    // The second half goes the other way, from window to configuration. Sizes are saved for hidden
    // panels too: the hidden sidebar stores the 0 its splitter now has, which replaces the -40,
    // and the visible bottom bar stores the new 90 instead of 120.
    m_window->setSidebarVisible(false);
    m_window->getBottomSplitter()->setSize(90);
    m_window->savePlacement(config);
    EXPECT_FALSE(config.getValue(L"app.sidebar.left.visible")->asBool());
    EXPECT_EQ(0, config.getValue(L"app.sidebar.left.width")->asInt());
    EXPECT_TRUE(config.getValue(L"app.sidebar.bottom.visible")->asBool());
    EXPECT_EQ(90, config.getValue(L"app.sidebar.bottom.width")->asInt());
}

// Leaving the mode shows both panels whatever was set before: the settings declared in SetUp() are
// false, and this test shows neither panel itself. Code that needs the earlier state of the panels
// back must not count on this call for it.
TEST_F(MainWindowPanelsTest, DistractionFreeTwiceLeavesBothPanelsShown) {
    HWND handle = m_window->getHandle();
    m_window->setDistractionFree(true);
    EXPECT_TRUE(m_window->isDistractionFree());
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with 0 here demands
    // that both are cleared, and comparing with WS_CAPTION further down demands that both are set
    // again.
    EXPECT_EQ(0, GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(nullptr, GetMenu(handle));
    EXPECT_FALSE(m_window->getSidebar()->isVisible());
    EXPECT_FALSE(m_window->getBottomBar()->isVisible());
    m_window->setDistractionFree(false);
    EXPECT_EQ(WS_CAPTION, GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION);
    EXPECT_NE(nullptr, GetMenu(handle));
    EXPECT_TRUE(m_window->getSidebar()->isVisible());
    EXPECT_TRUE(m_window->getBottomBar()->isVisible());
    // The host hears of each change once and in order, on and then off.
    EXPECT_EQ((std::vector<bool>{true, false}), m_host.distractionFree);
}

// The host puts the project list back into a sidebar whose "All projects" tab was closed.
TEST_F(MainWindowPanelsTest, ShowingTheSidebarLetsTheHostRestoreItsPages) {
    // Only showing calls the host: the count is 1 after the first show, still 1 after hiding and 2
    // after the second show. No tab was closed in between, so a host must expect the call while
    // its pages are still in place.
    m_window->setSidebarVisible(true);
    EXPECT_EQ(1, m_host.sidebarPagesRestored);
    m_window->setSidebarVisible(false);
    EXPECT_EQ(1, m_host.sidebarPagesRestored);
    m_window->setSidebarVisible(true);
    EXPECT_EQ(2, m_host.sidebarPagesRestored);
    EXPECT_TRUE(m_window->getSidebar()->isVisible());
}

TEST_F(MainWindowPanelsTest, ClosedInDistractionFreeModeTheNextStartShowsBothPanels) {
    Config& config = m_config.getConfig();
    config.getValue(L"app.sidebar.left.width")->setInt(300);
    config.getValue(L"app.sidebar.bottom.width")->setInt(120);
    // Both visible settings are false at this point, so the true values checked below must have
    // been written by savePlacement().
    m_window->restorePlacement(config);
    m_window->setDistractionFree(true);
    // With the mode on, both panels are hidden, yet they are saved as visible; storing their
    // momentary state would make the next start come up without them. The sizes 300 and 120 must
    // survive the mode unchanged.
    m_window->savePlacement(config);
    EXPECT_TRUE(config.getValue(L"app.sidebar.left.visible")->asBool());
    EXPECT_TRUE(config.getValue(L"app.sidebar.bottom.visible")->asBool());
    EXPECT_EQ(300, config.getValue(L"app.sidebar.left.width")->asInt());
    EXPECT_EQ(120, config.getValue(L"app.sidebar.bottom.width")->asInt());
}

TEST_F(MainWindowPanelsTest, CaptionComesBackOverTheFrameWithoutMovingTheWindow) {
    HWND handle = m_window->getHandle();
    m_window->setDistractionFree(true);
    // Measured after the mode is on, so this is the rectangle without a caption. The two later
    // rectangles must equal it although the style changes in between.
    RECT before;
    GetWindowRect(handle, &before);
    // The message is sent by hand with a hit-test code in wParam, so the test needs no real
    // pointer over the frame. The matching leave message is also sent by hand, where Windows would
    // send it only after tracking was requested.
    SendMessageW(handle, WM_NCMOUSEMOVE, HTBORDER, 0);
    EXPECT_EQ(WS_CAPTION, GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION);
    RECT shown;
    GetWindowRect(handle, &shown);
    EXPECT_TRUE(EqualRect(&before, &shown));
    SendMessageW(handle, WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(0, GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION);
    RECT hidden;
    GetWindowRect(handle, &hidden);
    EXPECT_TRUE(EqualRect(&before, &hidden));
}

namespace {

// Slots whose views take the keyboard: an edit field each.
class EditSlots : public afDockSlotController {
public:
    EditSlots() : afDockSlotController(0x5e1d0c3au) {}
    afView* createSlotView(afDockSlot* slot) override { return afControlEdit::create(slot->getDock()); }
};

// ELSEWHERE also covers the case that no window of this thread has the keyboard, since GetFocus()
// then returns null.
enum class Place { DOCUMENT, SIDEBAR, BOTTOM, ELSEWHERE };

const char* nameOf(Place place) {
    switch (place) {
    case Place::DOCUMENT:
        return "the document";
    case Place::SIDEBAR:
        return "the sidebar";
    case Place::BOTTOM:
        return "the bottom bar";
    default:
        return "elsewhere";
    }
}

// True for root itself and for windows nested in it at any depth. IsChild() does not count a
// window as its own child, hence the separate comparison. A null root or a null focus gives false.
bool holds(HWND root, HWND focus) {
    return root && focus && (focus == root || IsChild(root, focus));
}

enum class Step { F9, HIDE_SIDEBAR, HIDE_BOTTOM_BAR };

struct FocusCase {
    const char* what;
    Place before;
    Step step;
    Place after;
};

// One edit field as the document, one in the sidebar and the "Messages" list in the bottom
// bar, both panels shown.
class MainWindowFocusTest : public MainWindowPanelsTest {
public:
    void SetUp() override {
        MainWindowPanelsTest::SetUp();
        // Views in a hidden window stay hidden, and hidden views take no keyboard.
        m_window->setVisible(true, false);
        // Both slots come from one controller and differ by their data words, 1 and 2. Each is
        // made active because a dock shows the view of its active slot, and only a visible view
        // can take the keyboard.
        document = m_window->getDocumentTabs()->addSlot(&m_edits, reinterpret_cast<void*>(1)).second;
        m_window->getDocumentTabs()->setActiveSlot(document);
        panel = m_window->getSidebar()->addSlot(&m_edits, reinterpret_cast<void*>(2)).second;
        m_window->getSidebar()->setActiveSlot(panel);
    }

    // The window that movesFocus() gives the keyboard to. The static casts are unchecked and hold
    // because EditSlots makes an edit control for both slots; another kind of view there would
    // need another cast.
    HWND handleOf(Place place) {
        switch (place) {
        case Place::DOCUMENT:
            return static_cast<afViewPlatform*>(document->getView())->getHandle();
        case Place::SIDEBAR:
            return static_cast<afViewPlatform*>(panel->getView())->getHandle();
        case Place::BOTTOM: {
            // The log is expected in the first slot of the bottom bar. An empty bar or another
            // view in that slot gives null, which movesFocus() then reports as a failed start.
            afDockSlot* log = m_window->getBottomBar()->getSlot(0);
            auto* view = log ? dynamic_cast<LogWindow*>(log->getView()) : nullptr;
            return view ? view->getList()->getHandle() : nullptr;
        }
        default:
            return nullptr;
        }
    }
    // The document counts only if its own edit field has the keyboard, whereas a panel counts if
    // any window inside it does. That way the tests do not depend on which control of a panel
    // takes the focus.
    Place focusedPlace() {
        HWND focus = GetFocus();
        if (focus && focus == handleOf(Place::DOCUMENT))
            return Place::DOCUMENT;
        if (holds(m_window->getSidebar()->getHandle(), focus))
            return Place::SIDEBAR;
        if (holds(m_window->getBottomBar()->getHandle(), focus))
            return Place::BOTTOM;
        return Place::ELSEWHERE;
    }

    ::testing::AssertionResult movesFocus(const FocusCase& c) {
        // The previous case may have hidden a panel, so both are shown again before the keyboard
        // is placed.
        m_window->setSidebarVisible(true);
        m_window->setBottomBarVisible(true);
        SetFocus(handleOf(c.before));
        // Checked before the step, so that a keyboard that never reached its starting place is not
        // mistaken for a wrong hand-over. A null handle ends here too: SetFocus(nullptr) leaves no
        // window focused, and focusedPlace() answers ELSEWHERE.
        if (focusedPlace() != c.before)
            return ::testing::AssertionFailure() << c.what << ": the keyboard did not start in " << nameOf(c.before);
        // F9 is tried by calling its handler without an event, so the binding of the key to the
        // handler is not part of this test.
        if (c.step == Step::F9)
            m_window->onToggleSidebarFocus(nullptr);
        else if (c.step == Step::HIDE_SIDEBAR)
            m_window->setSidebarVisible(false);
        else
            m_window->setBottomBarVisible(false);
        Place after = focusedPlace();
        if (after != c.after)
            return ::testing::AssertionFailure() << c.what << ": the keyboard went to " << nameOf(after);
        return ::testing::AssertionSuccess();
    }

    EditSlots m_edits;
    afDockSlot* document = nullptr;
    afDockSlot* panel = nullptr;
};

} // namespace

// Caught: a second F9 left the keyboard in the sidebar, and a bottom bar hidden while it had
// the keyboard kept it, so that every key went nowhere.
TEST_F(MainWindowFocusTest, F9AndHiddenPanelsHandTheKeyboardToTheDocument) {
    // The last case is the counterpart of the two before it: hiding a panel moves the keyboard
    // only if that panel had it, so the sidebar keeps it when the bottom bar goes.
    const FocusCase cases[] = {
        {"F9 from the document", Place::DOCUMENT, Step::F9, Place::SIDEBAR},
        {"F9 from the sidebar", Place::SIDEBAR, Step::F9, Place::DOCUMENT},
        {"the sidebar hidden while it has the keyboard", Place::SIDEBAR, Step::HIDE_SIDEBAR, Place::DOCUMENT},
        {"the bottom bar hidden while it has the keyboard", Place::BOTTOM, Step::HIDE_BOTTOM_BAR, Place::DOCUMENT},
        {"the bottom bar hidden while the sidebar has it", Place::SIDEBAR, Step::HIDE_BOTTOM_BAR, Place::SIDEBAR},
    };
    for (const FocusCase& c : cases)
        EXPECT_TRUE(movesFocus(c));
}

namespace {

// The "Messages" tab and what its list shows of this test's lines.
class MainWindowMessagesTest : public MainWindowPanelsTest {
public:
    void SetUp() override {
        MainWindowPanelsTest::SetUp();
        // The source is registered under the text that linesOf() later compares with the channel
        // column, so the two names must stay the same.
        source = zem::LogManager_Impl::instance().registerSource(L"MainWindowMessagesTest");
    }

    // Looks the tab up by its id and not by position, so it also works after the tab has moved to
    // another dock. Null means that the dock has no log tab.
    static afDockSlot* logSlotOf(afDock* dock) {
        for (int i = 0; i < dock->getSlotCount(); ++i) {
            if (dock->getSlot(i)->getId() == MainWindow::LOG_SLOT_ID)
                return dock->getSlot(i);
        }
        return nullptr;
    }
    // A missing slot or button gives a marker text, so a comparison fails with a readable message
    // instead of a null access.
    static std::wstring labelOf(afDockSlot* slot) {
        ViewVirtualButton* button = slot ? Tabs::getButton(slot) : nullptr;
        return button ? button->getLabel() : L"<no button>";
    }
    // Column 1 holds the channel and column 0 the text. The filter drops rows that other sources
    // wrote to the same log, and the order of the rows is kept. A null slot or a view that is not
    // a LogWindow gives no lines.
    static std::vector<std::wstring> linesOf(afDockSlot* slot, const wchar_t* channel) {
        std::vector<std::wstring> lines;
        auto* log = slot ? dynamic_cast<LogWindow*>(slot->getView()) : nullptr;
        if (!log)
            return lines;
        for (int row = 0; row < log->getList()->getItemCount(); ++row) {
            if (log->getList()->getItemText(row, 1) == channel)
                lines.push_back(log->getList()->getItemText(row, 0));
        }
        return lines;
    }
    // Logs the line and waits until the tab's list shows it.
    bool logAndWait(afDockSlot* slot, const wchar_t* line) {
        zem::logMessage(zem::LOG_INFO, source, line);
        return uitest::pumpUntil([&] {
            // Rows reach the list only as messages are handled, hence the pumping. The newest row
            // stands first, so looking at the front is enough; the test for empty must come before
            // it, because front() of an empty vector is undefined.
            std::vector<std::wstring> lines = linesOf(slot, L"MainWindowMessagesTest");
            return !lines.empty() && lines.front() == line;
        });
    }

    uint32_t source = 0;
};

} // namespace

// Caught: the tab showed no label in its new dock and an empty log there.
TEST_F(MainWindowMessagesTest, DraggedToTheSidebarTheTabKeepsItsLabelAndLines) {
    afDockSlot* log = logSlotOf(m_window->getBottomBar());
    ASSERT_NE(nullptr, log);
    ASSERT_TRUE(logAndWait(log, L"before the move"));
    // Position -1 appends. The answer 0 means the tab is the sidebar's first, which holds because
    // QuietHost puts no pages there. The slot object survives the move, so the same pointer is
    // used for the checks below.
    ASSERT_EQ(0, m_window->getSidebar()->insertSlot(log, -1));
    EXPECT_EQ(nullptr, logSlotOf(m_window->getBottomBar()));
    EXPECT_EQ(L"Messages", labelOf(log));
    EXPECT_EQ((std::vector<std::wstring>{L"before the move"}), linesOf(log, L"MainWindowMessagesTest"));
    EXPECT_TRUE(logAndWait(log, L"after the move"));
}

// Caught: once its tab was closed, nothing brought the "Messages" tab back.
TEST_F(MainWindowMessagesTest, ClosedTheTabComesBackWithItsLinesWhenTheBottomBarIsShown) {
    Tabs* bottom = m_window->getBottomBar();
    afDockSlot* log = logSlotOf(bottom);
    ASSERT_NE(nullptr, log);
    ASSERT_TRUE(logAndWait(log, L"before the close"));
    // The old slot pointer is not used after this; the returning tab is looked up afresh.
    bottom->removeSlot(log);
    ASSERT_EQ(nullptr, logSlotOf(bottom));
    // Logged while no tab exists and drained before one returns, so this line can appear later
    // only if the new tab is filled from what was logged earlier.
    zem::logMessage(zem::LOG_INFO, source, L"while closed");
    uitest::drainMessages();
    // The tab is brought back by showing the bar, so the bar is hidden first to make the next call
    // a real change.
    m_window->setBottomBarVisible(false);
    m_window->setBottomBarVisible(true);
    afDockSlot* back = logSlotOf(bottom);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(back, bottom->getActiveSlot());
    EXPECT_EQ(L"Messages", labelOf(back));
    EXPECT_TRUE(logAndWait(back, L"after the return"));
    // Newest first: the line logged after the return, then the one logged without a tab, then the
    // one from before the closing.
    EXPECT_EQ((std::vector<std::wstring>{L"after the return", L"while closed", L"before the close"}),
              linesOf(back, L"MainWindowMessagesTest"));
}
