/*
 * Feeds key, character and mouse messages to a key invoker's preTranslateMessage and checks which
 * ones it consumes and which actions run. The fixture binds two shortcuts and two characters in
 * different scopes and builds a window view with an editor view inside it. Each step first sets
 * the thread's keyboard state, because a message does not carry its modifiers, and then sends its
 * message to the editor. The invoker remembers earlier messages, so the order of steps within a
 * sequence matters.
 */
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afViewVirtual.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionTrigger.h"
#include "support/ActionBench.h"

#include <gtest/gtest.h>

using namespace corvel;
using corveltest::ActionBench;

namespace {

// A view with a type name of the test's choosing that may claim key messages itself.
class KeyView : public afViewVirtual {
public:
    // Stores the pointer and not a copy, so the name must outlive the view; the tests pass
    // literals. The name is what ties a view to the scope of a binding.
    KeyView(afView* owner, const wchar_t* typeName) : afViewVirtual(owner), m_typeName(typeName) {}
    const wchar_t* getTypeName() const override { return m_typeName; }
    bool onKeyDown(afEvent* event) override {
        // The mask strips the modifier bits from the key code, so '1' matches whether or not Alt
        // is held.
        return claimsKeys || (claimsKeyDown != 0 && (event->getKeyCode() & afKey::KEY) == claimsKeyDown);
    }
    bool onKeyUp(afEvent*) override { return claimsKeys; }

    bool claimsKeys = false;
    int claimsKeyDown = 0; // a key whose press alone the view takes, as the window's key hook takes Alt+1

private:
    const wchar_t* m_typeName;
};

// The modifier keys as the message loop would find them held.
void holdModifiers(int bits) {
    // Starts with every key released and replaces the whole table, so nothing is left over from
    // the step before. In this table the high bit, 0x80, means that the key is down.
    BYTE state[256] = {};
    auto hold = [&](int key, bool down) { state[key] = down ? 0x80 : 0; };
    hold(VK_CONTROL, bits & 1);
    hold(VK_LCONTROL, bits & 1);
    hold(VK_SHIFT, bits & 2);
    hold(VK_LSHIFT, bits & 2);
    // Either Alt sets the common VK_MENU entry, 4 | 8 = 12, and the two lines below say which side
    // it is. That is how a left Alt shortcut can be told from a right Alt.
    hold(VK_MENU, bits & 12);
    hold(VK_LMENU, bits & 4);
    hold(VK_RMENU, bits & 8);
    SetKeyboardState(state);
}

// modifiers is the state while the message is handled, so the release of Alt itself comes with 0.
// consumed is the result expected from preTranslateMessage.
struct Step {
    UINT message;
    WPARAM key;
    int modifiers; // 1 Ctrl, 2 Shift, 4 left Alt, 8 right Alt
    bool consumed;
};

// viewClaims makes the editor take every key press and release, whereas viewClaimsKey takes the
// press of one key and leaves its release alone.
struct Sequence {
    const char* name;
    bool viewClaims;
    std::vector<Step> steps;
    int runs;              // actions run over the whole sequence
    int viewClaimsKey = 0; // the one key press the view takes, if any
};

class KeyMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // The same invoker is registered for both event types, since it handles shortcuts as well
        // as typed characters.
        bench.registry.addInvoker(&keys, afActionEventType::KEY);
        bench.registry.addInvoker(&keys, afActionEventType::CHARACTER);
        keys.bindShortcut(bench.add(L"file.save", L"ui.editor"), L"Ctrl+S", true);
        // Bound to the outer window's scope, while the messages go to the editor: it runs only if
        // the search goes on from the view to its parents.
        keys.bindShortcut(bench.add(L"window.x", L"ui.window.main"), L"Alt+X", true);
        keys.bindChar(bench.add(L"pair", L"ui.editor"), L'(');
        // No view in this tree has the type ui.tree, so '[' must pass through.
        keys.bindChar(bench.add(L"tree.pair", L"ui.tree"), L'[');
        window->addChild(editor, -1);
    }
    void TearDown() override {
        // The keyboard state belongs to the thread, not to the fixture, so held modifiers would
        // carry over into the next test.
        holdModifiers(0);
        delete window;
        // keys is destroyed before bench, so it has to leave the registry here, or the registry
        // would keep a pointer to a dead invoker.
        bench.registry.removeInvoker(&keys);
    }

    ::testing::AssertionResult plays(const Sequence& sequence) {
        editor->claimsKeys = sequence.viewClaims;
        editor->claimsKeyDown = sequence.viewClaimsKey;
        // The handler's list grows over all the sequences of a test, so the runs of this one are
        // counted from its current size.
        size_t before = bench.handler.ran.size();
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            holdModifiers(step.modifiers);
            MSG message{};
            message.message = step.message;
            message.wParam = step.key;
            bool consumed = keys.preTranslateMessage(editor, message);
            // Stops at the first wrong step, because later results depend on what the invoker
            // remembers from it.
            if (consumed != step.consumed)
                return ::testing::AssertionFailure() << sequence.name << ": step " << i << " consumed " << consumed;
        }
        int runs = static_cast<int>(bench.handler.ran.size() - before);
        if (runs != sequence.runs)
            return ::testing::AssertionFailure() << sequence.name << ": " << runs << " actions ran";
        return ::testing::AssertionSuccess();
    }

    ActionBench bench;
    // The declaration order matters here: keys needs the registry inside bench, and editor needs
    // window as its owner.
    afActionInvokerKey keys{&bench.registry};
    KeyView* window = new KeyView(nullptr, L"ui.window.main");
    KeyView* editor = new KeyView(window, L"ui.editor");
};

TEST_F(KeyMessages, SequencesOfKeyMessages) {
    // In the first sequence Ctrl+S runs the action, and its character 0x13 ('S' - 0x40) is
    // swallowed. Pressing Ctrl does not end the swallowing, so 'x' is still lost; the plain 'A'
    // does, so 'a' gets through. In the Alt sequences, a key consumed or a mouse button pressed
    // while Alt is down causes one Alt release to be swallowed. The next press of Alt alone passes
    // again, which shows that the mark is cleared after one use.
    const Sequence sequences[] = {
        {"a consumed key swallows its characters until the next plain key",
         false,
         {{WM_KEYDOWN, 'S', 1, true},
          {WM_CHAR, 0x13, 1, true},
          {WM_KEYUP, 'S', 1, false},
          {WM_KEYDOWN, VK_CONTROL, 1, false},
          {WM_CHAR, 'x', 0, true},
          {WM_KEYDOWN, 'A', 0, false},
          {WM_CHAR, 'a', 0, false}},
         1},
        {"a view that claims the key stops the actions and swallows the character",
         true,
         {{WM_KEYDOWN, 'S', 1, true}, {WM_CHAR, 0x13, 1, true}, {WM_KEYUP, 'S', 1, true}},
         0},
        {"Alt+X runs from the window's binding; the Alt release that ends it is swallowed",
         false,
         {{WM_SYSKEYDOWN, VK_MENU, 4, false},
          {WM_SYSKEYDOWN, 'X', 4, true},
          {WM_SYSCHAR, 'x', 4, true},
          {WM_SYSKEYUP, 'X', 4, false},
          {WM_SYSKEYUP, VK_MENU, 0, true}},
         1},
        {"a mouse press while Alt is held (an Alt+drag) keeps the Alt release from the menu bar",
         false,
         {{WM_SYSKEYDOWN, VK_MENU, 4, false},
          {WM_LBUTTONDOWN, MK_LBUTTON, 4, false},
          {WM_LBUTTONUP, 0, 4, false},
          {WM_SYSKEYUP, VK_MENU, 0, true},
          {WM_SYSKEYDOWN, VK_MENU, 4, false},
          {WM_SYSKEYUP, VK_MENU, 0, false}},
         0},
        // Caught: after Alt+1 switched tabs, the menu bar took the keys that followed.
        {"a key press a view takes while Alt is held (Alt+1) keeps the Alt release from the menu bar",
         false,
         {{WM_SYSKEYDOWN, VK_MENU, 4, false},
          {WM_SYSKEYDOWN, '1', 4, true},
          {WM_SYSCHAR, '1', 4, true},
          {WM_SYSKEYUP, '1', 4, false},
          {WM_SYSKEYUP, VK_MENU, 0, true},
          {WM_SYSKEYDOWN, VK_MENU, 4, false},
          {WM_SYSKEYUP, VK_MENU, 0, false}},
         0,
         '1'},
        {"a key press a view takes without Alt leaves the next Alt alone",
         false,
         {{WM_KEYDOWN, '1', 0, true}, {WM_SYSKEYDOWN, VK_MENU, 4, false}, {WM_SYSKEYUP, VK_MENU, 0, false}},
         0,
         '1'},
        {"a mouse press without Alt leaves the next Alt alone",
         false,
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, false}, {WM_SYSKEYDOWN, VK_MENU, 4, false}, {WM_SYSKEYUP, VK_MENU, 0, false}},
         0},
        {"Alt alone still reaches the window",
         false,
         {{WM_SYSKEYDOWN, VK_MENU, 4, false}, {WM_SYSKEYUP, VK_MENU, 0, false}},
         0},
        {"right Alt is another key", false, {{WM_SYSKEYDOWN, 'X', 8, false}, {WM_SYSKEYUP, VK_MENU, 0, false}}, 0},
        {"a character binding of the view's scope runs; another scope's lets it through",
         false,
         {{WM_KEYDOWN, '9', 2, false},
          {WM_CHAR, '(', 2, true},
          {WM_KEYDOWN, 'B', 0, false},
          {WM_CHAR, '[', 0, false},
          {WM_CHAR, 0, 0, false},
          {WM_DEADCHAR, '(', 0, false}},
         1},
    };
    // The sequences share one invoker and one view tree, so whatever a sequence leaves pending is
    // still there when the next one begins.
    for (const Sequence& sequence : sequences)
        EXPECT_TRUE(plays(sequence));
}

TEST_F(KeyMessages, WithNoWidgetAtAllNothingIsConsumed) {
    // No target, no framework window in the foreground, no application.
    holdModifiers(1);
    MSG message{};
    message.message = WM_KEYDOWN;
    message.wParam = 'S';
    // Ctrl+S is bound, so the missing view is what keeps the action from running here.
    EXPECT_FALSE(keys.preTranslateMessage(nullptr, message));
    message.message = WM_CHAR;
    EXPECT_FALSE(keys.preTranslateMessage(nullptr, message));
    EXPECT_TRUE(bench.handler.ran.empty());
}

TEST_F(KeyMessages, TheEventCarriesTheKeyTypeAndTheViewsContext) {
    holdModifiers(1);
    MSG message{};
    message.message = WM_KEYDOWN;
    message.wParam = 'S';
    ASSERT_TRUE(keys.preTranslateMessage(editor, message));
    // Exactly one event must have arrived before element 0 of the lists is read; the assertion
    // ends the test otherwise.
    ASSERT_EQ(1u, bench.handler.types.size());
    EXPECT_EQ(afActionEventType::KEY, bench.handler.types[0]);
    ASSERT_NE(nullptr, bench.handler.triggers[0]);
    // The trigger gives back the text the shortcut was bound with in SetUp, so a handler can tell
    // which binding fired.
    EXPECT_EQ(L"Ctrl+S", bench.handler.triggers[0]->getText());
}

} // namespace
