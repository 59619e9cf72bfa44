/*
 * Checks how a tool strip's status queues texts, shows them in turn and falls back to its default
 * text, and how tools share the row with that status. The fixture gives each test a new strip in a
 * host window, with "Ready" as the default text and a 20 ms step. What a push or pop does at once
 * is checked straight after the call. What comes with a timer step needs messages to be pumped, so
 * those checks go through pumpUntil or settlesIdle.
 */
#include "corvel/widgets/ToolStrip.h"

#include "WidgetHost.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/widgets/ToolStripStatus.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afSpinner.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::pumpUntil;

namespace {

constexpr uint32_t FAST_STEP = 20; // milliseconds: the queue's timing without its waiting

// Members are destroyed in reverse order, so the palette goes before the host window. strip and
// status are plain pointers that the fixture does not delete.
class ToolStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        palette = std::make_unique<WidgetPalette>();
        strip = ToolStrip::create(&host);
        status = strip->getStatus();
        // Set before a test pushes anything, so the first step already runs at the short interval.
        status->setStepInterval(FAST_STEP);
        status->setDefaultText(L"Ready");
    }

    const std::wstring& shown() const { return status->getMessageButton()->getText(); }
    bool busy() const { return status->getBusyIndicator()->isVisible(); }

    // Idle again: the default text back, the indicator hidden, the timer stopped.
    ::testing::AssertionResult settlesIdle() {
        // The return to idle comes with a timer step, so a check made right after popStatus,
        // without pumping, would be too early.
        if (!pumpUntil([&] { return status->isIdle(); }))
            return ::testing::AssertionFailure() << "still showing \"" << ::testing::PrintToString(shown()) << "\"";
        // isIdle() alone would not prove that the display was put back, so text, indicator, timer
        // and queue are each checked, and the failure message reports all four.
        if (shown() != L"Ready" || busy() || status->isStepping() || status->getQueueSize() != 0)
            return ::testing::AssertionFailure()
                   << "idle but showing " << ::testing::PrintToString(shown()) << " busy " << busy() << " stepping "
                   << status->isStepping() << " queued " << status->getQueueSize();
        return ::testing::AssertionSuccess();
    }

    HostWindow host;
    std::unique_ptr<WidgetPalette> palette;
    ToolStrip* strip;
    ToolStripStatus* status;
};

// A global, because the test registers countClick with a null context and the callback has nowhere
// else to count. The test resets it before use.
int g_defaultClicks = 0;
void countClick(void*, ToolStripStatus*) {
    ++g_defaultClicks;
}

} // namespace

TEST_F(ToolStripTest, AnEmptyTextIsNotQueued) {
    EXPECT_EQ(nullptr, status->pushStatus(L""));
    EXPECT_TRUE(status->isIdle());
    EXPECT_FALSE(status->isStepping());
    EXPECT_EQ(L"Ready", shown());
    EXPECT_FALSE(busy());
}

TEST_F(ToolStripTest, AStatusPoppedAtOnceIsShownForOneStep) {
    ToolStripStatus::Entry* entry = status->pushStatus(L"Compiling grammars...");
    ASSERT_NE(nullptr, entry);
    EXPECT_FALSE(status->isIdle());
    // No message has been pumped yet: the first push puts its text on display itself instead of
    // leaving that to the timer.
    EXPECT_EQ(L"Compiling grammars...", shown());
    EXPECT_TRUE(busy());
    EXPECT_EQ(0, status->getMessageButton()->isClickable());
    status->popStatus(entry);
    EXPECT_EQ(L"Compiling grammars...", shown()); // stays until the step
    EXPECT_TRUE(settlesIdle());
}

TEST_F(ToolStripTest, PendingStatusesTakeTurnsUntilPopped) {
    ToolStripStatus::Entry* first = status->pushStatus(L"first");
    // The second push does not displace the text on show; it waits for its turn, which comes with
    // a step.
    ToolStripStatus::Entry* second = status->pushStatus(L"second");
    EXPECT_EQ(L"first", shown());
    // Three waits, because second, first, second proves that the turn wraps round and comes back,
    // where a single change would also fit a queue that runs through once.
    EXPECT_TRUE(pumpUntil([&] { return shown() == L"second"; }));
    EXPECT_TRUE(pumpUntil([&] { return shown() == L"first"; }));
    EXPECT_TRUE(pumpUntil([&] { return shown() == L"second"; }));
    EXPECT_TRUE(busy());
    status->popStatus(first);
    status->popStatus(second);
    EXPECT_TRUE(settlesIdle());
}

TEST_F(ToolStripTest, PoppingAnEntryNotQueuedDoesNothing) {
    HostWindow otherHost;
    ToolStrip* other = ToolStrip::create(&otherHost);
    // A live entry, but of another strip's queue, so popping it here must change neither queue.
    ToolStripStatus::Entry* foreign = other->getStatus()->pushStatus(L"elsewhere");
    ToolStripStatus::Entry* shownEntry = status->pushStatus(L"shown");
    ToolStripStatus::Entry* waiting = status->pushStatus(L"waiting");
    status->popStatus(waiting); // not on display: freed at once
    // Two entries were queued; the waiting one leaves without a step, so the count is 1 before any
    // message is pumped.
    EXPECT_EQ(1u, status->getQueueSize());
    status->popStatus(waiting); // a second pop used to free it twice
    status->popStatus(foreign);
    status->popStatus(nullptr);
    EXPECT_EQ(1u, status->getQueueSize());
    EXPECT_EQ(1u, other->getStatus()->getQueueSize());
    status->popStatus(shownEntry);
    EXPECT_TRUE(settlesIdle());
    // The foreign entry is popped through the status that queued it, the one place where the pop
    // takes effect.
    other->getStatus()->popStatus(foreign);
}

TEST_F(ToolStripTest, TheDefaultClickRunsOnlyWhileIdle) {
    g_defaultClicks = 0;
    status->setDefaultClick(nullptr, &countClick);
    ViewVirtualButton* message = status->getMessageButton();
    EXPECT_EQ(ViewVirtualButton::TEXT_LINK, message->getTextFlags());
    ASSERT_TRUE(message->isClickable());
    // The button clicks on a release that ends a press, so both events are needed; a release alone
    // would leave the count at 0.
    afEvent press = widgetstest::makeEvent(host.getHandle(), WM_LBUTTONDOWN, 1);
    afEvent event = widgetstest::makeEvent(host.getHandle(), WM_LBUTTONUP, 1);
    message->onMouseDown(&press);
    message->onMouseUp(&event);
    EXPECT_EQ(1, g_defaultClicks);

    ToolStripStatus::Entry* entry = status->pushStatus(L"Checking for update...");
    EXPECT_FALSE(message->isClickable());
    EXPECT_EQ(1, message->getTextFlags());
    // The same two events as before, now with a status on display: the count has to stay at 1.
    message->onMouseDown(&press);
    message->onMouseUp(&event);
    EXPECT_EQ(1, g_defaultClicks);
    status->popStatus(entry);
    EXPECT_TRUE(settlesIdle());
    EXPECT_TRUE(message->isClickable());
}

TEST_F(ToolStripTest, ToolsJoinBeforeTheStatusAndClearKeepsIt) {
    strip->setEdges(ViewVirtualButton::EDGE_TOP);
    EXPECT_EQ(1, strip->getContent()->getPadding().top);
    EXPECT_EQ(0, strip->getContent()->getPadding().bottom);
    auto* first = new ViewVirtualButton(strip);
    first->setEdges(ViewVirtualButton::EDGE_RIGHT);
    strip->addButton(first);
    auto* second = new ViewVirtualButton(strip);
    strip->addButton(second);
    // The button's own EDGE_RIGHT, set before it was added, is kept and the strip's EDGE_TOP is
    // joined to it.
    EXPECT_EQ(ViewVirtualButton::EDGE_RIGHT | ViewVirtualButton::EDGE_TOP, first->getEdges());
    EXPECT_EQ(0, first->getStyle()); // the tool strip's background style
    afLayoutLinear* row = strip->getContent();
    // Two tools plus the status, which stays last however many tools are added; getToolCount()
    // leaves it out and gives 2.
    ASSERT_EQ(3, row->getChildCount());
    EXPECT_EQ(first, row->getChildAt(0));
    EXPECT_EQ(second, row->getChildAt(1));
    EXPECT_EQ(status, row->getChildAt(2));
    EXPECT_EQ(2, strip->getToolCount());
    strip->clear();
    ASSERT_EQ(1, row->getChildCount());
    EXPECT_EQ(status, row->getChildAt(0));
    EXPECT_EQ(0, strip->getToolCount());

    // A ToolBar has no status in its row, so clear() leaves 0 children where the strip kept 1. Its
    // tools get style 1 instead of 0.
    ToolBar* bar = ToolBar::create(&host);
    bar->setEdges(ViewVirtualButton::EDGE_BOTTOM);
    EXPECT_EQ(1, bar->getContent()->getPadding().bottom);
    auto* tool = new ViewVirtualButton(bar);
    bar->addButton(tool);
    EXPECT_EQ(1, tool->getStyle());
    EXPECT_EQ(ViewVirtualButton::EDGE_BOTTOM, tool->getEdges());
    bar->clear();
    EXPECT_EQ(0, bar->getContent()->getChildCount());
    EXPECT_EQ(nullptr, ToolBar::create(nullptr));
    EXPECT_EQ(nullptr, ToolStrip::create(nullptr));
}
