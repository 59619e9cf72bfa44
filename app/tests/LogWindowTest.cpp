/*
 * Checks the window that shows log lines as rows of a two-column list, message and channel, newest
 * on top. Lines are logged through the real log manager and reach the list while the test pumps
 * messages, with a message registry bound to the host window's handle. So the tests log, pump
 * until the rows are there, and then read texts and icons back from the list control. Since other
 * code may log at the same time, the fixture registers a source of its own and mostly looks at the
 * rows of that source.
 */
#include "corvel/app/LogWindow.h"

#include "../../ui_framework/core/tests/support/TestWidgets.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <memory>
#include <string>
#include <vector>

using corvel::LogWindow;

namespace {

// A log window in a host window whose handle the message registry is bound to, as the
// main window carries both.
class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::WithResources resources;
        // The host comes first because the registry is bound to its handle two steps later.
        host.create();
        ASSERT_NE(nullptr, host.getHandle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        registry->init(host.getHandle());
        source = zem::LogManager_Impl::instance().registerSource(L"LogWindowTest");
    }
    void TearDown() override {
        // Destroying the host takes the log window with it, and that unsubscribes it from the log
        // while the registry still exists. The registry is then shut down if it is still active.
        DestroyWindow(host.getHandle());
        if (registry->isActive())
            registry->shutdown();
        registry.reset();
    }

    // Kept out of SetUp so that a test can log before the window exists.
    void makeWindow() { window = LogWindow::create(&host); }
    HWND list() const { return window->getList()->getHandle(); }

    // The rows of this test's source, top first: other parts of the program log too.
    std::vector<std::wstring> ownRows() const {
        std::vector<std::wstring> rows;
        corvel::afControlListView* view = window->getList();
        for (int row = 0; row < view->getItemCount(); ++row) {
            if (view->getItemText(row, 1) == L"LogWindowTest")
                rows.push_back(view->getItemText(row, 0));
        }
        return rows;
    }
    // Waits for at least this many rows, so a caller that needs an exact number has to check it
    // afterwards.
    bool pumpUntilRows(size_t count) {
        return uitest::pumpUntil([&] { return ownRows().size() >= count; });
    }
    // Logs a marker line at INFO and waits for it, so that everything logged before
    // it has been delivered too.
    void settle() {
        // Counts from the rows already present, so it works at any point of a test. A failed
        // assertion here leaves just this helper; the calling test runs on.
        size_t before = ownRows().size();
        zem::logMessage(zem::LOG_INFO, source, L"settled");
        ASSERT_TRUE(pumpUntilRows(before + 1));
    }
    // The row is counted over the whole list, not over this test's own rows as in ownRows.
    int imageOfRow(int row) const {
        LVITEMW item{};
        // The control fills in just the fields named in the mask. For a row that does not exist
        // the zeroed item gives image 0.
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        SendMessageW(list(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    }

    uitest::TestWidget host{nullptr, false};
    std::unique_ptr<zem::MessageRegistry> registry;
    LogWindow* window = nullptr; // owned by the host
    uint32_t source = 0;
};

// A log level and the standard icon its row must carry, or -1 for a level that must not appear.
struct LevelCase {
    int level;
    int standardIcon; // -1: no row
};

::testing::AssertionResult showsAs(const LevelCase& c, const std::vector<std::wstring>& rows, int topImage) {
    // Expects the marker row to be gone from rows already, so that the line under test is the
    // first one left.
    bool shown = !rows.empty() && rows[0] == L"level line";
    // For a hidden level the check is turned round: finding the line is the failure, and topImage
    // is not looked at.
    if (c.standardIcon < 0) {
        if (!shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "level " << c.level << " was shown";
    }
    if (!shown)
        return ::testing::AssertionFailure() << "level " << c.level << " was not shown";
    // The image list holds the standard icons 15 to 19 in that order.
    if (topImage != c.standardIcon - 15)
        return ::testing::AssertionFailure()
               << "level " << c.level << " shows image " << topImage << ", expected " << c.standardIcon - 15;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(LogWindowTest, MakesAFullRowReportOfTwoColumnsWithTheFiveLevelIcons) {
    makeWindow();
    ASSERT_NE(nullptr, window->getList());
    DWORD extended = static_cast<DWORD>(SendMessageW(list(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(GetWindowLongW(list(), GWL_STYLE) & WS_VISIBLE);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETHEADER, 0, 0));
    // Messages go straight to the native controls, so this checks what the user sees and not what
    // the wrapper believes.
    ASSERT_EQ(2, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"Message", 300}, {L"Channel", 100}};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[32] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text;
        // Tells the control how many characters fit into text, in which it returns the title.
        column.cchTextMax = 32;
        ASSERT_TRUE(SendMessageW(list(), LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(columns[i].title, text);
        EXPECT_EQ(columns[i].width, column.cx);
    }
    HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(SendMessageW(list(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(nullptr, icons);
    EXPECT_EQ(5, ImageList_GetImageCount(icons));
    int cx = 0, cy = 0;
    ImageList_GetIconSize(icons, &cx, &cy);
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
}

TEST_F(LogWindowTest, TheListFillsTheWindow) {
    makeWindow();
    // Does one layout pass by hand, without a message loop: the frame is set, the layout marked as
    // needed, and the window measured at exactly that size before it is laid out.
    window->setFrame(corvel::afRect(0, 0, 420, 180));
    window->markLayoutNeeded();
    window->measure(corvel::afMeasureSpec::make(corvel::afMeasureSpec::EXACTLY, 420),
                    corvel::afMeasureSpec::make(corvel::afMeasureSpec::EXACTLY, 180));
    window->layout();
    RECT outer, inner;
    GetClientRect(window->getHandle(), &outer);
    GetWindowRect(list(), &inner);
    // One rectangle is in client and the other in screen coordinates, so their sizes can be
    // compared but not their positions.
    EXPECT_EQ(outer.right - outer.left, inner.right - inner.left);
    EXPECT_EQ(outer.bottom - outer.top, inner.bottom - inner.top);
}

TEST_F(LogWindowTest, ShowsOnlyLinesLoggedAfterItsCreationNewestFirstWithTheirSource) {
    zem::logMessage(zem::LOG_WARNING, source, L"before the window");
    makeWindow();
    zem::logMessage(zem::LOG_INFO, source, L"first");
    zem::logMessage(zem::LOG_INFO, source, L"second");
    // The trailing line break must not reach the row, which is expected to read "third".
    zem::logMessage(zem::LOG_ERROR, source, L"third\n");
    ASSERT_TRUE(pumpUntilRows(3));
    // The marker becomes the top row. If the line logged before the window existed were still to
    // arrive, it would be here by now and break the comparison.
    settle();
    std::vector<std::wstring> expected = {L"settled", L"third", L"second", L"first"};
    EXPECT_EQ(expected, ownRows());
}

namespace {

struct SourceCase {
    const char* what;
    uint32_t source;
    const wchar_t* line;
    const wchar_t* channel;
};

::testing::AssertionResult channelIs(const SourceCase& c, corvel::afControlListView& list) {
    // Searches by message text, because ownRows would pass over a line with an empty channel. The
    // first match from the top decides, so each case needs a text of its own.
    for (int row = 0; row < list.getItemCount(); ++row) {
        if (list.getItemText(row, 0) != c.line)
            continue;
        if (list.getItemText(row, 1) == c.channel)
            return ::testing::AssertionSuccess();
        std::wstring shown = list.getItemText(row, 1);
        return ::testing::AssertionFailure()
               << c.what << ": channel \"" << std::string(shown.begin(), shown.end()) << "\"";
    }
    return ::testing::AssertionFailure() << c.what << ": no row";
}

} // namespace

// Caught: lines of no particular source showed "Unknown" as their channel, where the log
// file writes no source at all.
TEST_F(LogWindowTest, ShowsTheSourceOfALineAndNoneForTheUnknownSource) {
    makeWindow();
    const SourceCase cases[] = {
        {"a registered source", source, L"own line", L"LogWindowTest"},
        {"the unknown source", zem::LOG_UNKNOWN_SOURCE, L"sourceless line", L""},
    };
    for (const SourceCase& c : cases)
        zem::logMessage(zem::LOG_INFO, c.source, c.line);
    // The marker is logged after both lines, so once it shows, the sourceless one has been
    // delivered too.
    settle();
    for (const SourceCase& c : cases)
        EXPECT_TRUE(channelIs(c, *window->getList()));
}

TEST_F(LogWindowTest, HidesDebugLinesAndShowsTheIconOfEachLevel) {
    makeWindow();
    // Icon 17 means image 2 and icon 19 image 4, as the images count from icon 15. Errors and
    // critical lines share icon 16, image 1, and level 7 gets image 0.
    const LevelCase cases[] = {
        {zem::LOG_DEBUG, -1}, {zem::LOG_INFO, 17},     {zem::LOG_WARNING, 19},
        {zem::LOG_ERROR, 16}, {zem::LOG_CRITICAL, 16}, {7, 15},
    };
    for (const LevelCase& c : cases) {
        zem::logMessage(c.level, source, L"level line");
        settle();
        // The marker sits on top; the level's row, when shown, just under it.
        std::vector<std::wstring> rows = ownRows();
        // Drops the marker, so a hidden level leaves no rows at all.
        rows.erase(rows.begin());
        EXPECT_TRUE(showsAs(c, rows, imageOfRow(1)));
        // Empties the list for the next case; otherwise the line of an earlier level would sit
        // under the new marker and pass for a hidden one.
        window->getList()->clearItems();
    }
}

namespace {

// The worker's argument and body. The thread takes a plain function and an untyped pointer, so run
// is static and gets its Burst back by a cast.
struct Burst {
    uint32_t source;
    static void run(void* self) {
        for (int i = 0; i < 40; ++i)
            zem::logMessage(zem::LOG_INFO, static_cast<Burst*>(self)->source, L"line %02d", i);
    }
};

} // namespace

TEST_F(LogWindowTest, KeepsTheOrderOfLinesLoggedOnAnotherThread) {
    makeWindow();
    Burst burst{source};
    zem::Thread worker(L"LogWindowBurst");
    worker.start(&Burst::run, &burst);
    // Joining first means that all forty lines are logged before the rows are counted, and that
    // burst, a local variable, outlives its use on the worker.
    worker.join();
    ASSERT_TRUE(pumpUntilRows(40));
    std::vector<std::wstring> rows = ownRows();
    ASSERT_EQ(40u, rows.size());
    for (int i = 0; i < 40; ++i) {
        wchar_t expected[16];
        swprintf(expected, 16, L"line %02d", 39 - i);
        EXPECT_EQ(expected, rows[i]);
    }
}

TEST_F(LogWindowTest, LeavesTheLogWhenItsWindowIsDestroyed) {
    makeWindow();
    // Destroys just the log window. The host and the registry stay, so leaving the log has to be
    // the window's own doing.
    DestroyWindow(window->getHandle());
    // Subscribed no longer: removing it again finds nothing.
    EXPECT_FALSE(zem::LogManager_Impl::instance().removeListener(window));
}
