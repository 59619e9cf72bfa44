/*
 * Tests top-level windows: modal loops and their results, deferred layout, closing, default
 * buttons, mnemonics, stored placement and keyboard focus. A modal loop blocks the test, so soon()
 * first arms a timer whose callback acts from inside that loop, and a second, longer timer ends a
 * loop that hangs. Both timers share one callback and a set of globals, which the fixture clears
 * after each test. Other tests send messages or key events directly and read the window's state.
 * Where real focus is needed, a test skips itself if the display does not grant it.
 */
#include "corvel/config/Config.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/ui/afApp.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afLayout.h"
#include "corvel/ui/afWidgetKit.h"
#include "corvel/ui/afWindowKinds.h"
#include "support/TestWidgets.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace corvel;
using uitest::TestWidget;

namespace {

// A window that stays unmapped (mapping costs seconds under a bare display) and counts
// its deferred layout passes.
class TestWindow : public afWindow {
public:
    explicit TestWindow(afView* owner) : afWindow(owner) {}
    // The base fills the seed and the place is then fixed, so tests can count on 50,50 with a size
    // of 300 by 200. Returning false makes the window impossible to create.
    bool buildSeed(Seed& seed) override {
        afWindow::buildSeed(seed);
        seed.x = 50;
        seed.y = 50;
        seed.width = 300;
        seed.height = 200;
        return !refuseSeed;
    }
    // Disables the owners as a running modal window must, but leaves out the showing. The result
    // only lets the loop start.
    uint32_t enterModal() override {
        disableOwners(waitsOnAllOwners());
        return RESULT_OK; // not shown: see above
    }
    // Counts the pass and still does the real layout, so tests can check both the number of passes
    // and the resulting frames.
    void validateLayout() override {
        ++passes;
        afWindow::validateLayout();
    }
    int passes = 0;
    bool refuseSeed = false;
};

// Globals, because a timer without a window hands its callback no pointer to the caller's data.
// There is one slot, so a new soon() replaces the action that is waiting.
std::function<void()> g_tick;
std::function<bool()> g_ready;
DWORD g_readySince = 0;
UINT_PTR g_fallback = 0;
// How long the action waits for what it looks at: on a display shared with other programs
// the window system can take a while to hand the focus over.
const DWORD READY_WITHIN_MS = 2000;

// System timers repeat, so each is killed on arrival and acts as a single shot. The id tells the
// fallback from the timer of the action.
void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Nothing may be thrown out through the system's timer call, so exceptions from the action end
    // here.
    try {
        if (id == g_fallback) {
            PostQuitMessage(0xFA11); // a test that hangs ends its loop with this code
            return;
        }
        // Not ready yet: look again in 10 ms. Once the time is up the action runs anyway, so the
        // test fails on its expectations and does not hang. The unsigned subtraction also holds
        // when the tick count wraps around.
        if (g_ready && !g_ready() && GetTickCount() - g_readySince < READY_WITHIN_MS) {
            SetTimer(nullptr, 0, 10, &onTimer);
            return;
        }
        // Taken out first: the action may ask for the next one (a modal window inside it).
        if (std::function<void()> tick = std::move(g_tick)) {
            // A moved-from std::function is in an unspecified state, so the slot is emptied
            // explicitly before the action can fill it again.
            g_tick = nullptr;
            tick();
        }
    } catch (...) {
    }
}

// Runs action from a timer once the modal loop runs (and, when given, once ready() holds or
// its time is up), with a fallback that ends the loop.
void soon(std::function<void()> action, std::function<bool()> ready = nullptr) {
    // The callbacks mostly capture locals by reference. This works because the loop that runs them
    // is entered from the same scope, so call soon() right before runModal.
    g_tick = std::move(action);
    g_ready = std::move(ready);
    g_readySince = GetTickCount();
    // A nested call replaces the outer fallback, so the five seconds count from the latest soon().
    if (g_fallback)
        KillTimer(nullptr, g_fallback);
    SetTimer(nullptr, 0, 10, &onTimer);
    // Longer than the wait for ready(), so an action that gives up waiting still gets its turn
    // before the loop is ended.
    g_fallback = SetTimer(nullptr, 0, 5000, &onTimer);
}

struct WindowTest : ::testing::Test {
    uitest::WithResources resources;
    void TearDown() override {
        if (g_fallback)
            KillTimer(nullptr, g_fallback);
        g_fallback = 0;
        // Emptied before the queue is drained: a timer message still waiting there would otherwise
        // run an action that refers to locals of the finished test.
        g_tick = nullptr;
        g_ready = nullptr;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A leftover WM_QUIT is removed but not dispatched; left in the queue it would end the
            // first modal loop of the next test.
            if (msg.message != WM_QUIT)
                DispatchMessageW(&msg);
        }
    }
};

// Builds a key event around an empty message. The code holds the virtual key in its low byte;
// tests add modifiers from bit 8 up, 1 for Ctrl and 4 for Alt.
afEvent keyEvent(int virtualKey) {
    MSG msg{};
    afEvent event(msg, static_cast<unsigned>(virtualKey));
    event.code = static_cast<uint32_t>(virtualKey);
    return event;
}

TEST_F(WindowTest, ModalResultsAndTheOwner) {
    TestWidget owner(nullptr, false);
    owner.create();
    struct Case {
        const char* name;
        std::function<void(TestWindow&)> closing;
        uint32_t expected;
    };
    // Every way out of the loop and its result: an explicit code comes back unchanged, while
    // Escape, Alt+F4 and the close box all cancel.
    const Case cases[] = {
        {"close with a code", [](TestWindow& w) { w.close(42); }, 42},
        {"accept", [](TestWindow& w) { w.accept(); }, afWindow::RESULT_OK},
        {"escape",
         [](TestWindow& w) {
             afEvent e = keyEvent(VK_ESCAPE);
             w.dispatchKeyDown(&e);
         },
         afWindow::RESULT_CANCEL},
        {"alt+f4",
         [](TestWindow& w) {
             afEvent e = keyEvent(VK_F4);
             e.code |= 4 << 8;
             w.dispatchKeyDown(&e);
         },
         afWindow::RESULT_CANCEL},
        {"close box", [](TestWindow& w) { SendMessageW(w.getHandle(), WM_CLOSE, 0, 0); }, afWindow::RESULT_CANCEL},
    };
    for (const Case& c : cases) {
        auto* window = new TestWindow(&owner);
        bool ownerDisabled = false;
        // Armed before runModal, which does not return until the window closes. The owner's state
        // has to be read inside the action, since it is enabled again afterwards.
        soon([&] {
            ownerDisabled = !IsWindowEnabled(owner.getHandle());
            c.closing(*window);
        });
        uint32_t result = window->runModal();
        EXPECT_EQ(c.expected, result) << c.name;
        EXPECT_TRUE(ownerDisabled) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner.getHandle())) << c.name;
        // The loop's end destroys the native window; the object stays with the caller, who deletes
        // it.
        EXPECT_EQ(nullptr, window->getHandle()) << c.name;
        EXPECT_FALSE(window->isModal());
        delete window;
        // Stops the fallback of this row, so that it cannot post its quit into a later loop.
        KillTimer(nullptr, g_fallback);
    }
}

TEST_F(WindowTest, AModalWindowOverAModalOneLeavesTheOwnersAsItFoundThem) {
    // A question asked from a modal dialog gave the main window back its input when the
    // question closed, while the dialog still waited; asked with the whole owner chain
    // waiting, it disables (and gives back) only what was enabled.
    TestWidget owner(nullptr, false);
    owner.create();
    // With false the question waits on its direct owner, with true on the whole chain. The owner
    // is disabled by the dialog already, so both must give the same answers.
    for (bool all : {false, true}) {
        auto* dialog = new TestWindow(&owner);
        bool ownerDisabledAfterQuestion = false;
        bool dialogDisabledInQuestion = false;
        bool ownerDisabledInQuestion = false;
        soon([&] {
            auto* question = new TestWindow(dialog);
            question->setWaitsOnAllOwners(all);
            // Allowed inside a running action because onTimer has already emptied the slot. It
            // closes the question, whose loop runs nested in the dialog's.
            soon([&] {
                dialogDisabledInQuestion = !IsWindowEnabled(dialog->getHandle());
                ownerDisabledInQuestion = !IsWindowEnabled(owner.getHandle());
                question->close(afWindow::RESULT_OK);
            });
            question->runModal();
            delete question;
            // The decisive sample: the question is gone but the dialog still waits, so the owner
            // must not have its input back.
            ownerDisabledAfterQuestion = !IsWindowEnabled(owner.getHandle());
            // Armed only now, since an earlier call would have taken the slot from the action that
            // closes the question.
            soon([&] { dialog->close(afWindow::RESULT_OK); });
        });
        EXPECT_EQ(afWindow::RESULT_OK, dialog->runModal());
        EXPECT_TRUE(dialogDisabledInQuestion) << all;
        EXPECT_TRUE(ownerDisabledInQuestion) << all;
        EXPECT_TRUE(ownerDisabledAfterQuestion) << all;
        EXPECT_TRUE(IsWindowEnabled(owner.getHandle())) << all;
        delete dialog;
        KillTimer(nullptr, g_fallback);
    }
}

TEST_F(WindowTest, AfterAQuestionOverAnOwnedDialogTheOwnerLeavesTheActivationToTheDialog) {
    // A question over a non-modal dialog (Find's "Search end reached") closed, and the window
    // manager, which passes over owned windows, offered the focus to the main window: the
    // user's next key went into the document instead of the dialog.
    const LPARAM offered = MAKELPARAM(HTMENU, WM_LBUTTONDOWN);
    // The lParam of WM_MOUSEACTIVATE: the hit-test code in the low word and the mouse message in
    // the high word.
    struct Row {
        const char* what;
        bool askOverDialog; // else the question is asked over the main window itself
        bool hideDialogAfter;
        LRESULT mainAnswers;
    };
    const Row rows[] = {
        {"over the dialog", true, false, MA_NOACTIVATE},
        {"over the dialog, the dialog hidden after", true, true, MA_ACTIVATE},
        {"over the main window", false, false, MA_ACTIVATE},
    };
    for (const Row& row : rows) {
        TestWindow main(nullptr);
        main.create();
        // Shown without activation, so that the dialog is the active window when the question
        // opens.
        ShowWindow(main.getHandle(), SW_SHOWNOACTIVATE);
        auto* dialog = new TestWindow(&main);
        dialog->create();
        ShowWindow(dialog->getHandle(), SW_SHOW);
        SetActiveWindow(dialog->getHandle());
        auto* question = new TestWindow(row.askOverDialog ? static_cast<afView*>(dialog) : &main);
        question->setWaitsOnAllOwners(true);
        soon([&] { question->close(afWindow::RESULT_OK); });
        question->runModal();
        delete question;
        // A hidden dialog can no longer take the activation, so the main window must accept it
        // again.
        if (row.hideDialogAfter)
            ShowWindow(dialog->getHandle(), SW_HIDE);
        // Sent by hand in place of the window manager's offer. MA_NOACTIVATE means that the main
        // window declines in favour of the dialog.
        EXPECT_EQ(row.mainAnswers, SendMessageW(main.getHandle(), WM_MOUSEACTIVATE,
                                                reinterpret_cast<WPARAM>(main.getHandle()), offered))
            << row.what;
        if (!row.hideDialogAfter) {
            // The dialog must not decline as well, or neither window would take the keys.
            EXPECT_NE(MA_NOACTIVATE, SendMessageW(dialog->getHandle(), WM_MOUSEACTIVATE,
                                                  reinterpret_cast<WPARAM>(dialog->getHandle()), offered))
                << row.what;
        }
        // The dialog goes before its owner, because destroying an owner window takes the windows
        // it owns with it.
        DestroyWindow(dialog->getHandle());
        delete dialog;
        DestroyWindow(main.getHandle());
        KillTimer(nullptr, g_fallback);
    }
}

TEST_F(WindowTest, AWindowThatCannotBeCreatedCancelsWithoutALoop) {
    TestWindow window(nullptr);
    window.refuseSeed = true;
    // No soon() was called, so no timer exists to end a loop: had runModal entered one, the test
    // would not return.
    EXPECT_EQ(afWindow::RESULT_CANCEL, window.runModal());
}

TEST_F(WindowTest, AQuitInsideTheModalLoopEndsItAndIsPostedAgain) {
    TestWindow window(nullptr);
    // The quit is meant for the program's main loop, not for this one. The modal loop ends with
    // cancel and must post the quit again with its code, 7, for the loop outside.
    soon([] { PostQuitMessage(7); });
    EXPECT_EQ(afWindow::RESULT_CANCEL, window.runModal());
    EXPECT_EQ(nullptr, window.getHandle());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(WindowTest, LayoutRequestsCollapseIntoOnePassPerTurn) {
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    window.setContentView(content);
    // Creating the window and setting its content may ask for a layout too; these requests are
    // used up before the count starts at zero.
    uitest::drainMessages();
    window.passes = 0;
    for (int i = 0; i < 10; ++i)
        content->needLayout("test");
    MSG msg;
    int posted = 0;
    // Filtered to the one layout message, so the loop counts what was posted for it and leaves
    // other messages in the queue.
    while (PeekMessageW(&msg, window.getHandle(), afWindow::postValidateLayoutMessage(),
                        afWindow::postValidateLayoutMessage(), PM_REMOVE)) {
        ++posted;
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(1, posted);
    EXPECT_EQ(1, window.passes);
    // The single pass did its work: the content fills the client width.
    EXPECT_EQ(content->getFrame().width(), window.getClientFrame().width());
    window.setContentView(nullptr);
}

TEST_F(WindowTest, SizeModeTwoTakesTheContentSize) {
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    content->setMinimumSize(120, 80);
    window.setContentView(content);
    window.setSizeModes(afWindow::SIZE_CONTENT);
    uitest::drainMessages();
    // Asks for a fresh pass after the mode is set; the resize happens when the posted request is
    // handled by the drain that follows.
    window.needLayout("test");
    uitest::drainMessages();
    RECT client;
    GetClientRect(window.getHandle(), &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. They match
    // the minimum of 120 by 80 without the window's frame.
    EXPECT_EQ(120, client.right);
    EXPECT_EQ(80, client.bottom);
    window.setContentView(nullptr);
}

TEST_F(WindowTest, HideOnCloseKeepsTheWindow) {
    TestWidget owner(nullptr, false);
    owner.create();
    auto* window = new TestWindow(&owner);
    window->create();
    // The test has not set hide-on-close, so this also shows that it is on from the start for an
    // owned window.
    SendMessageW(window->getHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window->getHandle()));
    EXPECT_FALSE(window->isVisible());
    window->setHideOnClose(false);
    SendMessageW(window->getHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(nullptr, window->getHandle());
}

// A real child window that is also a button to the framework, so the window can both ask for its
// control id and press it.
class TestButton : public TestWidget, public afIButton {
public:
    TestButton(afView* owner) : TestWidget(owner, true) {}
    void press() override { ++presses; }
    int presses = 0;
};

TEST_F(WindowTest, DefaultButtonAnswersEnterAndDialogQueries) {
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    window.setContentView(content);
    EXPECT_EQ(0, SendMessageW(window.getHandle(), DM_GETDEFID, 0, 0));
    auto* button = new TestButton(&window);
    button->create();
    content->addChild(button);
    window.setDefaultButton(button, false);
    // The high word 0x534B is the system's DC_HASDEFID mark and the low word is the control id.
    // Without a default button the whole answer is 0, as checked above.
    EXPECT_EQ(0x534B0000 | button->getControlId(), SendMessageW(window.getHandle(), DM_GETDEFID, 0, 0));
    afEvent enter = keyEvent(VK_RETURN);
    EXPECT_TRUE(window.dispatchKeyDown(&enter));
    EXPECT_EQ(1, button->presses);
    afEvent ctrlEnter = keyEvent(VK_RETURN);
    // With Ctrl held, Enter is not the default button's key and must be left unhandled.
    ctrlEnter.code |= 1 << 8;
    EXPECT_FALSE(window.dispatchKeyDown(&ctrlEnter));
    content->removeChild(button);
    window.setContentView(nullptr);
}

// Focus needs a mapped, active window, which a bare display does not give: the views
// keep a focus of their own.
afView* g_focused = nullptr;
// Replaces the system focus with a comparison against g_focused, so the cycling can be tested
// without an active window.
class MnemonicView : public TestWidget {
public:
    explicit MnemonicView(afView* owner) : TestWidget(owner, true) {}
    bool hasFocus() const override { return g_focused == this; }
    void requestFocus() override { g_focused = this; }
};

TEST_F(WindowTest, MnemonicsCycleThroughTheirViews) {
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    window.setContentView(content);
    std::vector<MnemonicView*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(new MnemonicView(&window));
        buttons.back()->create();
        buttons.back()->addMnemonic(L'k');
        content->addChild(buttons.back());
    }
    g_focused = buttons[0];
    // Bit 29 of lParam is the system's flag that Alt was down when the character was typed.
    MSG alt{window.getHandle(), WM_SYSCHAR, L'k', 1 << 29, 0, {0, 0}};
    // Starting from view 0, each press moves to the next view with the same letter and wraps after
    // the last: 1, 2, then 0.
    for (int expected : {1, 2, 0}) {
        EXPECT_TRUE(window.preTranslate(&alt));
        EXPECT_EQ(buttons[expected], g_focused);
    }
    MSG plain{window.getHandle(), WM_CHAR, L'k', 0, 0, {0, 0}};
    EXPECT_FALSE(window.preTranslate(&plain)); // Alt is needed
    buttons[1]->setVisible(false);             // hidden views are skipped
    g_focused = buttons[0];
    EXPECT_TRUE(window.preTranslate(&alt));
    EXPECT_EQ(buttons[2], g_focused);
    // Cleared so that the global does not keep pointing at a view of this test.
    g_focused = nullptr;
    for (auto* b : buttons)
        content->removeChild(b);
    window.setContentView(nullptr);
}

// Builds one stored placement. The members are numbers; textKey, when given, adds a member that
// holds text where a number belongs.
JasmineValue entryOf(std::initializer_list<std::pair<const wchar_t*, int64_t>> members, const wchar_t* textKey) {
    JasmineValue entry(JasmineValue::TYPE_DICTIONARY);
    for (const auto& member : members)
        entry.getOrAddEntry(member.first).setInt(static_cast<int32_t>(member.second));
    if (textKey)
        entry.getOrAddEntry(textKey).setString(L"wide");
    return entry;
}

::testing::AssertionResult placementOf(const JasmineValue& entry, bool applied, RECT expected, const char* name) {
    // A configuration of its own for each call, holding the entry under the same key that the
    // window is given below.
    Config config;
    ConfigValue* value = config.declareValue(L"app.windows", ConfigValue::TYPE_JASMINE);
    JasmineValue all(JasmineValue::TYPE_DICTIONARY);
    all.getOrAddEntry(L"finder") = entry;
    value->setJasmine(all);
    TestWindow window(nullptr);
    window.create();
    window.setPlacementKey(L"finder");
    WINDOWPLACEMENT before{};
    // The system wants the structure's size filled in before the call.
    before.length = sizeof(before);
    GetWindowPlacement(window.getHandle(), &before);
    window.restorePlacement(config);
    WINDOWPLACEMENT after{};
    after.length = sizeof(after);
    GetWindowPlacement(window.getHandle(), &after);
    // An ignored entry must leave the window exactly where it was, so the earlier position becomes
    // the expected one and the passed rectangle is not used.
    RECT want = applied ? expected : before.rcNormalPosition;
    if (EqualRect(&want, &after.rcNormalPosition))
        return ::testing::AssertionSuccess();
    const RECT& got = after.rcNormalPosition;
    return ::testing::AssertionFailure() << name << ": " << got.left << "," << got.top << "," << got.right << ","
                                         << got.bottom;
}

TEST_F(WindowTest, StoredPlacementsFitTheDesktopOrAreIgnored) {
    EXPECT_TRUE(placementOf(entryOf({{L"left", 10}, {L"top", 20}, {L"right", 410}, {L"bottom", 320}}, nullptr), true,
                            RECT{10, 20, 410, 320}, "plain"));
    EXPECT_TRUE(placementOf(entryOf({{L"left", 0}, {L"top", 0}, {L"right", 3000}, {L"bottom", 2000}}, nullptr), false,
                            RECT{}, "larger than the desktop"));
    // Left and right are both 100, so the width is 0 and the entry is refused.
    EXPECT_TRUE(placementOf(entryOf({{L"left", 100}, {L"top", 0}, {L"right", 100}, {L"bottom", 200}}, nullptr), false,
                            RECT{}, "zero width"));
    // INT_MAX - INT_MIN does not fit in an int. A plain subtraction could wrap to a small number
    // and pass the size check.
    EXPECT_TRUE(placementOf(entryOf({{L"left", INT_MIN}, {L"top", 0}, {L"right", INT_MAX}, {L"bottom", 200}}, nullptr),
                            false, RECT{}, "overflowing width"));
    // Members that cannot be used do not void the entry. Left holds text and comes out as 32,
    // right and bottom are absent and come out as 732 and 465, and top keeps its stored 40.
    EXPECT_TRUE(
        placementOf(entryOf({{L"top", 40}}, L"left"), true, RECT{32, 40, 732, 465}, "text and missing members"));
}

// A window never shown stored the place it was made at, and a dialog then opened there, at
// the screen's corner, in every later run instead of centred over its owner.
TEST_F(WindowTest, PlacementIsSavedUnderItsKeyOnceTheWindowWasShown) {
    Config config;
    TestWindow window(nullptr);
    window.create();
    window.setVisible(true, false);
    window.savePlacement(config); // placement off: nothing
    EXPECT_EQ(nullptr, config.getValue(L"app.windows"));
    TestWindow hidden(nullptr);
    hidden.create();
    hidden.setPlacementKey(L"finder");
    // This window has a key but was not shown; the section itself must not be created either.
    hidden.savePlacement(config);
    EXPECT_EQ(nullptr, config.getValue(L"app.windows"));
    window.setPlacementKey(L"finder");
    // Saving depends on the window having been shown once, not on its being visible now.
    window.setVisible(false, false);
    window.savePlacement(config); // hidden again after it was shown: saved
    ConfigValue* value = config.getValue(L"app.windows");
    ASSERT_NE(nullptr, value);
    const JasmineValue& entry = value->getJasmine()->find(L"finder");
    // The seed's place: 50 on the left and 50 + 300 = 350 on the right. The default of -1 would
    // reveal a missing member.
    EXPECT_EQ(50, entry.find(L"left").asInt(-1));
    EXPECT_EQ(350, entry.find(L"right").asInt(-1));
    EXPECT_EQ(1, entry.find(L"state").isNull() ? 0 : 1);
}

TEST_F(WindowTest, TabMovesTheFocusBetweenTabStops) {
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    window.setContentView(content);
    std::vector<TestWidget*> stops;
    for (int i = 0; i < 3; ++i) {
        stops.push_back(new TestWidget(&window, true));
        // Set before create(), because the style is needed when the native window is made.
        stops.back()->extraStyle = WS_TABSTOP;
        stops.back()->create();
        content->addChild(stops.back());
    }
    window.setVisible(true, true);
    SetFocus(stops[0]->getHandle());
    if (GetFocus() != stops[0]->getHandle())
        GTEST_SKIP() << "the display gives the window no focus";
    struct Case {
        int modifiers;
        int expected;
    };
    // Each row starts where the previous one ended. No modifier and Ctrl alone go forward, 0 to 1
    // to 2; the rows with bit 2 set go back, 2 to 1 to 0.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        afEvent tab = keyEvent(VK_TAB);
        tab.code |= static_cast<uint32_t>(c.modifiers) << 8;
        EXPECT_TRUE(window.dispatchKeyDown(&tab)) << c.modifiers;
        EXPECT_EQ(stops[c.expected]->getHandle(), GetFocus()) << c.modifiers;
    }
    afEvent altTab = keyEvent(VK_TAB);
    altTab.code |= 4 << 8;
    // Alt+Tab belongs to the system, so the window must not claim it.
    EXPECT_FALSE(window.dispatchKeyDown(&altTab));
    for (auto* stop : stops)
        content->removeChild(stop);
    window.setContentView(nullptr);
}

// A dialog that builds its controls when its window is made, as the program's dialogs do,
// and is shown when it runs.
class DialogWithStops : public TestWindow {
public:
    explicit DialogWithStops(afView* owner) : TestWindow(owner) {}
    // The controls are built before the base handler runs, so it finds the content and its tab
    // stops in place.
    void onCreated() override {
        auto* content = new afLayout(this);
        setContentView(content);
        for (int i = 0; i < 2; ++i) {
            stops.push_back(new TestWidget(this, true));
            stops.back()->extraStyle = WS_TABSTOP;
            stops.back()->create();
            content->addChild(stops.back());
        }
        afWindow::onCreated();
    }
    // Goes past TestWindow's version to the real one, because the focus tests need the dialog to
    // be shown.
    uint32_t enterModal() override { return afWindow::enterModal(); }
    // Call this before deleting the dialog: the stops leave the layout first, then the layout
    // leaves the dialog.
    void clear() {
        for (auto* stop : stops)
            static_cast<afLayout*>(getContentView())->removeChild(stop);
        setContentView(nullptr);
    }
    std::vector<TestWidget*> stops;
};

TEST_F(WindowTest, FocusReachesNestedViewsAndComesBackAfterADialog) {
    // The window the user works in: a tab stop, and a view inside a view of its own.
    TestWindow window(nullptr);
    window.create();
    auto* content = new afLayout(&window);
    window.setContentView(content);
    auto* stop = new TestWidget(&window, true);
    stop->extraStyle = WS_TABSTOP;
    stop->create();
    content->addChild(stop);
    auto* outer = new TestWidget(&window, true);
    outer->create();
    content->addChild(outer);
    // Owned by outer and not by the window, so a focus request has to climb through two owners.
    auto* inner = new TestWidget(outer, true);
    inner->create();
    auto* innerContent = new afLayout(outer);
    outer->setContentView(innerContent);
    innerContent->addChild(inner);
    window.setVisible(true, true);
    SetFocus(stop->getHandle());
    if (GetFocus() != stop->getHandle())
        GTEST_SKIP() << "the display gives the window no focus";

    // The view's own window is not the one that can give the focus: its owners are asked.
    inner->requestFocus();
    EXPECT_EQ(inner->getHandle(), GetFocus());

    // A dialog made hidden takes neither the focus nor the activation; shown, it gives its
    // first tab stop the focus and, owned through a view, keeps the whole window disabled;
    // closed, the focus goes back where it was.
    auto* dialog = new DialogWithStops(outer);
    dialog->create();
    EXPECT_EQ(inner->getHandle(), GetFocus());
    EXPECT_EQ(window.getHandle(), GetActiveWindow());
    // The handle is copied now, since the native window is destroyed by the time runModal returns
    // and the result is compared.
    HWND activeInDialog = nullptr, focusInDialog = nullptr, firstStop = dialog->stops[0]->getHandle();
    bool windowEnabledInDialog = true;
    soon(
        [&] {
            activeInDialog = GetActiveWindow();
            focusInDialog = GetFocus();
            windowEnabledInDialog = IsWindowEnabled(window.getHandle()) != FALSE;
            dialog->close(afWindow::RESULT_OK);
        },
        [&] { return GetFocus() == firstStop; });
    EXPECT_EQ(afWindow::RESULT_OK, dialog->runModal());
    EXPECT_EQ(firstStop, focusInDialog);
    EXPECT_NE(window.getHandle(), activeInDialog);
    // The dialog's owner is the inner view outer, yet the top-level window around it must be the
    // one disabled.
    EXPECT_FALSE(windowEnabledInDialog);
    EXPECT_TRUE(IsWindowEnabled(window.getHandle()));
    EXPECT_TRUE(IsWindowEnabled(outer->getHandle()));
    EXPECT_EQ(window.getHandle(), GetActiveWindow());
    EXPECT_EQ(inner->getHandle(), GetFocus());
    dialog->clear();
    delete dialog;

    // Keys once reached no view after a dialog when the owner heard of its deactivation
    // only once the dialog held the focus: the focus comes back all the same.
    auto* late = new DialogWithStops(outer);
    late->create();
    soon([&] {
        // Sent by hand while the dialog is running, to play a deactivation that arrives late. The
        // owner must not replace the view it remembered with the focus of that moment.
        SendMessageW(window.getHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
        late->close(afWindow::RESULT_OK);
    });
    EXPECT_EQ(afWindow::RESULT_OK, late->runModal());
    EXPECT_EQ(inner->getHandle(), GetFocus());
    late->clear();
    delete late;

    innerContent->removeChild(inner);
    outer->setContentView(nullptr);
    content->removeChild(outer);
    content->removeChild(stop);
    window.setContentView(nullptr);
}

TEST_F(WindowTest, WindowsCannotBeDocked) {
    TestWidget host(nullptr, false);
    host.create();
    auto* layoutView = new afLayout(&host);
    host.setContentView(layoutView);
    afLayout& layout = *layoutView;
    TestWindow window(nullptr);
    try {
        // A window is itself a view, so the call compiles; the refusal has to come at run time.
        layout.addChild(&window, -1);
        FAIL();
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Cannot attach window. Docking not supported.", e.message());
    }
    // The refusal must come before anything is linked. The window lives on the stack, and a layout
    // that kept it as a child would be left with a dangling pointer.
    EXPECT_EQ(nullptr, window.getParent());
    EXPECT_EQ(nullptr, window.getNodeOwner());
    EXPECT_EQ(0, layout.getChildCount());
    host.setContentView(nullptr);
}

} // namespace
