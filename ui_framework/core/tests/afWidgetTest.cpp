/*
 * Tests the tie between a view object and its native window: creation, handle lookup, text, mouse
 * messages, visibility, adoption of foreign controls and destruction. Tests drive a TestWidget
 * through real window messages, sent synchronously, and then read its counters or ask the system
 * about the handle. The lookup from handle to view rests on a window property that holds the
 * view's address, so several tests plant, read or clear that property directly. Table tests hand
 * rows to helpers that build fresh widgets and return an assertion result naming the failing
 * values.
 */
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afLayout.h"
#include "support/LogCapture.h"
#include "support/TestWidgets.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace corvel;
using uitest::TestWidget;

namespace {

struct WidgetTest : ::testing::Test {
    uitest::WithResources resources;
    // Runs before the resources member is destroyed, so messages still queued are handled while
    // the resources exist.
    void TearDown() override { uitest::drainMessages(); }
};

TEST_F(WidgetTest, HandleBoundFromCreationToDestruction) {
    TestWidget widget(nullptr, false);
    widget.title = L"Seed title";
    widget.create();
    HWND hwnd = widget.getHandle();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(&widget, afViewPlatform::viewFromHandle(hwnd));
    EXPECT_EQ(&widget, GetPropW(hwnd, L"AFWIDGETPTR"));
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(L"Seed title", title); // default WM_NCCREATE processing ran
    EXPECT_FALSE(widget.isVisible());
    // DestroyWindow sends the destruction messages before it returns, so the counters below can be
    // read at once. The widget object itself outlives its window.
    DestroyWindow(hwnd);
    EXPECT_EQ(nullptr, widget.getHandle());
    EXPECT_EQ(nullptr, GetPropW(hwnd, L"AFWIDGETPTR"));
    EXPECT_EQ(1, widget.destroys);
    EXPECT_EQ(1, widget.destroyeds);
}

TEST_F(WidgetTest, AnotherProcesssWindowIsNoViewOfOurs) {
    // Caught: the key dispatch read another test program's foreground window as a view.
    HWND foreign = GetDesktopWindow();
    // The planted address would be followed if the window counted as one of this process, so the
    // owner of the window is checked first.
    DWORD process = 0;
    GetWindowThreadProcessId(foreign, &process);
    if (process == GetCurrentProcessId())
        GTEST_SKIP() << "the desktop window belongs to this process";
    // A made-up address under the property name that the views use: a lookup that trusts the
    // property without asking whose window it is would return it.
    ASSERT_TRUE(SetPropW(foreign, L"AFWIDGETPTR", reinterpret_cast<HANDLE>(0x12345678)));
    afViewPlatform* view = afViewPlatform::viewFromHandle(foreign);
    // The desktop window outlives the test, so the property goes before the expectation is
    // checked.
    RemovePropW(foreign, L"AFWIDGETPTR");
    EXPECT_EQ(nullptr, view);
}

TEST_F(WidgetTest, TheLookupForgetsAWindowWithItsView) {
    // Declared outside the block, so that the handle value survives the widget and can be looked
    // up afterwards.
    HWND hwnd = nullptr;
    {
        TestWidget widget(nullptr, false);
        widget.create();
        hwnd = widget.getHandle();
        EXPECT_EQ(&widget, afViewPlatform::viewFromHandle(hwnd));
    }
    // The widget's destructor, with no DestroyWindow from the test, has to end the link; an answer
    // kept from the lookup above would be a dangling pointer.
    EXPECT_EQ(nullptr, afViewPlatform::viewFromHandle(hwnd));
}

TEST_F(WidgetTest, LookupsOfWindowsInTurnEachFindTheirOwnView) {
    // A key's messages go to several windows in turn.
    TestWidget first(nullptr, false);
    TestWidget second(nullptr, false);
    first.create();
    second.create();
    HWND a = first.getHandle();
    HWND b = second.getHandle();
    HWND plain = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(plain);
    // Each lookup follows one of a different window, among them one without a view. The second
    // round shows that an answer remembered from the previous handle is not given for the next.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(&first, afViewPlatform::viewFromHandle(a));
        EXPECT_EQ(&second, afViewPlatform::viewFromHandle(b));
        EXPECT_EQ(nullptr, afViewPlatform::viewFromHandle(plain));
    }
    // With a destroyed, its handle must find nothing while b still finds its own view: forgetting
    // one window leaves the others alone.
    DestroyWindow(a);
    DestroyWindow(plain);
    EXPECT_EQ(nullptr, afViewPlatform::viewFromHandle(a));
    EXPECT_EQ(&second, afViewPlatform::viewFromHandle(b));
    // A window taken over after it was made is looked up as one made by the view.
    HWND adopted = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TestWidget taker(nullptr, false);
    // The static control was made with no view attached, so the link checked next can come only
    // from the adoption.
    ASSERT_TRUE(taker.adoptHandle(adopted));
    EXPECT_EQ(&taker, afViewPlatform::viewFromHandle(adopted));
    DestroyWindow(adopted);
    EXPECT_EQ(nullptr, afViewPlatform::viewFromHandle(adopted));
}

TEST_F(WidgetTest, TextSetBeforeCreationIsApplied) {
    TestWidget widget(nullptr, false);
    // Emptied so that the window text seen below can come only from setText.
    widget.title.clear();
    widget.setText(L"early");
    widget.create();
    wchar_t title[16] = {};
    GetWindowTextW(widget.getHandle(), title, 16);
    EXPECT_STREQ(L"early", title);
    widget.setText(L"later");
    EXPECT_EQ(L"later", widget.getText());
}

TEST_F(WidgetTest, AFailureInCreateIsRaisedAfterCreation) {
    TestWidget widget(nullptr, false);
    widget.failOnCreate = true;
    // An exception must not unwind through the system code that calls a window procedure, so the
    // failure has to come out of create() itself, in its original type.
    EXPECT_THROW(widget.create(), std::runtime_error);
    EXPECT_EQ(nullptr, widget.getHandle());
    // The next creation is not haunted by the old failure.
    widget.failOnCreate = false;
    // Same object, second attempt: both the stored exception and the half-made window of the first
    // attempt must be gone.
    widget.create();
    EXPECT_TRUE(widget.getHandle());
}

TEST_F(WidgetTest, SeedErrors) {
    // Refuses to describe its window, which stops creation before any window exists. The error
    // differs from the one for a seed that was built but names no class, checked below.
    struct NoSeed : TestWidget {
        using TestWidget::TestWidget;
        bool buildSeed(Seed&) override { return false; }
    } noSeed(nullptr, false);
    try {
        noSeed.create();
        // Reached only if nothing was thrown. FAIL returns from the test, so the catch is used for
        // checking the message as well as the type.
        FAIL();
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Seed build failed.", e.message());
    }
    TestWidget widget(nullptr, false);
    // Left as constructed, so its class name is empty, and passed straight to createWindow without
    // going through buildSeed.
    afViewPlatform::Seed empty;
    try {
        widget.createWindow(empty);
        FAIL();
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"Class name in Seed was empty.", e.message());
    }
}

// One row: the wheel deltas sent in order, the notch counts the widget must report, and the
// remainder left over that has not yet made a whole notch.
struct WheelCase {
    std::vector<short> deltas;
    std::vector<int> notches;
    int pending;
};

::testing::AssertionResult wheelGives(const WheelCase& c) {
    // A new widget for each row, so the remainder starts at zero and no row depends on the one
    // before.
    TestWidget widget(nullptr, false);
    widget.create();
    // The delta travels in the high word of wParam. The cast to WORD keeps the bits of a negative
    // value: -60 becomes 0xFFC4 and is read back as signed.
    for (short delta : c.deltas)
        SendMessageW(widget.getHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    if (widget.wheelNotches == c.notches && widget.getWheelAccumulator() == c.pending)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "notches " << ::testing::PrintToString(widget.wheelNotches) << " pending "
                                         << widget.getWheelAccumulator();
}

TEST_F(WidgetTest, WheelDeltasAccumulateIntoNotches) {
    // A notch is 120 units. 60 and 60 report a single 1 and nothing for the first half; -250 gives
    // -2 with -10 left, so the division rounds toward zero; after 120, a -60 stays pending with
    // its sign.
    const WheelCase cases[] = {
        {{60, 60}, {1}, 0}, {{240}, {2}, 0}, {{120, -60}, {1}, -60}, {{-250}, {-2}, -10}, {{119}, {}, 119},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(wheelGives(c));
}

TEST_F(WidgetTest, ClickCountsFollowTheCursor) {
    TestWidget widget(nullptr, false);
    widget.create();
    SetCursorPos(150, 150);
    // Read back, because the click count depends on the real cursor position and the display may
    // not honour the request. The messages below carry no useful position, their lParam being 0.
    POINT cursor;
    GetCursorPos(&cursor);
    if (cursor.x != 150 || cursor.y != 150)
        GTEST_SKIP() << "the display cannot place the cursor";
    HWND hwnd = widget.getHandle();
    // Presses as a test sends them, and as the system does to a class with double clicks:
    // the second of two quick presses comes as a double click, the third as a press again.
    struct Press {
        UINT down, up;
        int clicks;
    };
    // The rows mix plain presses and double-click messages. In the second one the count must run
    // 1, 2, 3 although the third press arrives as a plain button-down again.
    const std::vector<std::vector<Press>> sequences = {
        {{WM_LBUTTONDOWN, WM_LBUTTONUP, 1}, {WM_LBUTTONDOWN, WM_LBUTTONUP, 2}, {WM_LBUTTONDOWN, WM_LBUTTONUP, 3}},
        {{WM_LBUTTONDOWN, WM_LBUTTONUP, 1}, {WM_LBUTTONDBLCLK, WM_LBUTTONUP, 2}, {WM_LBUTTONDOWN, WM_LBUTTONUP, 3}},
        {{WM_RBUTTONDOWN, WM_RBUTTONUP, 1}, {WM_RBUTTONDBLCLK, WM_RBUTTONUP, 2}},
        {{WM_MBUTTONDOWN, WM_MBUTTONUP, 1}, {WM_MBUTTONDBLCLK, WM_MBUTTONUP, 2}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        // Without this reset the first press of a sequence could count on from the last one, since
        // they follow each other within the double-click time.
        widget.clickState() = corvel::afView::ClickState();
        widget.lastClicks = 0;
        for (const Press& press : sequences[s]) {
            SendMessageW(hwnd, press.down, 0, 0);
            EXPECT_EQ(press.clicks, widget.lastClicks) << "sequence " << s << ", message " << press.down;
            SendMessageW(hwnd, press.up, 0, 0);
        }
    }
    // A left press and then a right one at the same spot: the change of button starts the count
    // again, so the answer is 1 and not 2.
    SendMessageW(hwnd, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
    SendMessageW(hwnd, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(1, widget.lastClicks);
}

// Records what reaches the native control's own procedure.
WNDPROC g_editProc = nullptr;
// Globals, because a window procedure gets no pointer to the test's own data.
int g_editSawNcDestroy = 0;
bool g_propGoneAtNcDestroy = false;
// Stands in for the control's own procedure. At WM_NCDESTROY, the last message a window gets, it
// notes whether the view has already removed its property and put this procedure back, then passes
// everything on to the real edit control.
LRESULT CALLBACK recordingEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        ++g_editSawNcDestroy;
        g_propGoneAtNcDestroy = GetPropW(hwnd, L"AFWIDGETPTR") == nullptr &&
                                GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&recordingEdit);
    }
    return CallWindowProcW(g_editProc, hwnd, message, wParam, lParam);
}

TEST_F(WidgetTest, AnAdoptedControlKeepsItsOwnProcedure) {
    TestWidget host(nullptr, false);
    host.create();
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, host.getHandle(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(edit);
    // Installed before the adoption, so the view finds recordingEdit as the procedure it must keep
    // calling and later restore.
    g_editProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordingEdit)));
    g_editSawNcDestroy = 0;
    auto* view = new TestWidget(&host, true);
    // A null handle is refused without spoiling the view: the adoption on the next line still
    // succeeds.
    EXPECT_FALSE(view->adoptHandle(nullptr));
    ASSERT_TRUE(view->adoptHandle(edit));
    // The control was created with WS_VISIBLE, and the view takes its flag from that.
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(1, view->destroys + 1); // onCreate ran, onDestroy not yet
    // Set on the window and not through the view, so getText must report the window's current
    // text.
    SetWindowTextW(edit, L"typed");
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(L"typed", text);
    EXPECT_EQ(L"typed", view->getText());
    DestroyWindow(edit);
    // Exactly one: the view passes the last message on, and does not pass it twice.
    EXPECT_EQ(1, g_editSawNcDestroy);
    EXPECT_TRUE(g_propGoneAtNcDestroy);
    EXPECT_EQ(1, view->destroys);
    EXPECT_EQ(1, view->destroyeds);
}

struct ShowUnderCase {
    const char* what;
    bool hostVisible;
    bool contentVisible;
    bool styled; // the child has WS_VISIBLE after it was shown
};

// Shows a child widget inside a virtual content view of a host window in the given states,
// then the ancestors: the child takes WS_VISIBLE only once every ancestor is visible.
::testing::AssertionResult showsUnder(const ShowUnderCase& c) {
    TestWidget host(nullptr, false);
    host.create();
    host.setVisible(c.hostVisible);
    auto* content = new afLayout(&host);
    host.setContentView(content);
    content->setVisible(c.contentVisible);
    auto* child = new TestWidget(&host, true);
    child->create();
    content->addChild(child);
    HWND hwnd = child->getHandle();
    // Hidden first, so that the show that follows is a real change and not a repeat of the current
    // state.
    child->setVisible(false);
    child->setVisible(true);
    // Sampled before the ancestors are shown; the second sample below is taken after both are
    // visible.
    const bool styled = uitest::hasVisibleStyle(hwnd);
    content->setVisible(true);
    host.setVisible(true);
    const bool styledAfter = uitest::hasVisibleStyle(hwnd);
    // Taken apart from the inside out before the host goes. The child is still read afterwards, so
    // removeChild does not delete it.
    content->removeChild(child);
    host.setContentView(nullptr);
    if (styled == c.styled && child->isVisible() && styledAfter)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.what << ": WS_VISIBLE " << styled << ", after the ancestors showed "
                                         << styledAfter;
}

// Caught: a child shown under a hidden host window took WS_VISIBLE, because only the
// virtual views up to the first native one were asked.
TEST_F(WidgetTest, ShowingUnderAnyHiddenAncestorOnlyRecordsTheFlag) {
    // All four combinations of the two ancestors: one hidden ancestor, virtual or native, is
    // enough to hold the style back.
    const ShowUnderCase cases[] = {
        {"host hidden", false, true, false},
        {"content hidden", true, false, false},
        {"both hidden", false, false, false},
        {"both visible", true, true, true},
    };
    for (const ShowUnderCase& c : cases)
        EXPECT_TRUE(showsUnder(c));
}

TEST_F(WidgetTest, HiddenAncestorsDecideTheNativeWindow) {
    TestWidget host(nullptr, false);
    host.create();
    host.setVisible(true);
    auto* content = new afLayout(&host);
    host.setContentView(content);
    auto* child = new TestWidget(&host, true);
    child->create();
    content->addChild(child);
    HWND hwnd = child->getHandle();
    // The content has no window of its own, so hiding it must reach down and take WS_VISIBLE from
    // the child's window.
    content->setVisible(false);
    EXPECT_FALSE(uitest::hasVisibleStyle(hwnd));
    child->setVisible(false);
    child->setVisible(true); // an ancestor is hidden: only the flag changes
    // isVisible answers for the view's own flag alone; whether it can be seen is told by the
    // window style.
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(uitest::hasVisibleStyle(hwnd));
    content->setVisible(true);
    EXPECT_TRUE(uitest::hasVisibleStyle(hwnd));
    child->setVisible(false);
    EXPECT_FALSE(uitest::hasVisibleStyle(hwnd));
    content->removeChild(child);
    host.setContentView(nullptr);
}

TEST_F(WidgetTest, ChildWidgetsAreMovedThroughTheHost) {
    TestWidget host(nullptr, false);
    host.create();
    auto* content = new afLayout(&host);
    host.setContentView(content);
    auto* box = new afLayout(&host);
    content->addChild(box);
    box->setFrame(afRect(10, 20, 110, 120));
    auto* child = new TestWidget(&host, true);
    child->create();
    box->addChild(child);
    // The layout runs before the child's frame is set, so the frame under test is the one given by
    // hand.
    host.layout();
    child->setFrame(afRect(5, 6, 55, 36));
    RECT rect;
    GetWindowRect(child->getHandle(), &rect);
    // Two points, so both corners of the rectangle are converted from screen to host client
    // coordinates. The box at 10,20 plus the child's 5,6 gives 15,26, and the width is 55 - 5 =
    // 50.
    MapWindowPoints(nullptr, host.getHandle(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(15, rect.left);
    EXPECT_EQ(26, rect.top);
    EXPECT_EQ(50, rect.right - rect.left);
    box->removeChild(child);
    host.setContentView(nullptr);
}

struct ThrowingWidget : TestWidget {
    using TestWidget::TestWidget;
    // Throws for one private message and leaves the rest to the base, so creation and destruction
    // run as usual.
    bool onRawMessage(afMessage* message) override {
        if (message->message == WM_USER + 1)
            throw zem::IllegalStateException(L"handler failed");
        return TestWidget::onRawMessage(message);
    }
};

TEST_F(WidgetTest, AnExceptionInAHandlerIsLoggedAndAnswersZero) {
    zemtest::LogCapture log(0x629b9e5bu);
    ThrowingWidget widget(nullptr, false);
    widget.create();
    // The send returns normally with 0: the exception stops at the window procedure and does not
    // reach the sender.
    EXPECT_EQ(0, SendMessageW(widget.getHandle(), WM_USER + 1, 0, 0));
    auto lines = log.lines();
    // An assertion, because the lines below read the first entry.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(3, lines[0].level);
    EXPECT_NE(std::wstring::npos, lines[0].text.find(L"handler failed"));
    EXPECT_EQ(&widget, afViewPlatform::viewFromHandle(widget.getHandle())); // the window lives on
}

} // namespace
