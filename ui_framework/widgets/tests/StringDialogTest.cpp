/*
 * Runs the string dialog modally and acts on it from timed steps, typing by setting the field's
 * text and clicking by sending mouse messages. What is seen while the loop runs is copied into
 * locals, and the checks on it follow after runModal has returned. Together the tests pin down how
 * the dialog is built, which value it keeps, how a validator holds it open, and which keys belong
 * to an open list instead of the dialog.
 */
#include "corvel/widgets/StringDialog.h"
#include "ModalSteps.h"
#include "WidgetHost.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlComboBox.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::makeEvent;

namespace {

constexpr uint32_t RESULT_OK = 0x79dcdd47u;
constexpr uint32_t RESULT_CANCEL = 0x5616c572u;

uint32_t runSteps(StringDialog* dialog, std::vector<std::function<void()>> steps) {
    return widgetstest::runWithSteps([dialog] { return dialog->runModal(); }, std::move(steps));
}

void clickButton(afControlButton* button) {
    // Button down and up at the same client point (3, 3) make a click. SendMessageW returns only
    // after the window has handled the message, so the click is over when this function returns.
    SendMessageW(button->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(button->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void type(StringDialog* dialog, const wchar_t* text) {
    // Replaces the whole text at once, without any key messages.
    SetWindowTextW(dialog->getEdit()->getHandle(), text);
}

// Refuses names with a space, counting its calls.
struct NoSpaces {
    int calls = 0;
    std::wstring error = L"Spaces are not allowed.";
    // Writes a message to error only when it refuses. The return value alone decides, so a refusal
    // with an empty message is still a refusal.
    static bool validate(void* self, const std::wstring& text, std::wstring* error) {
        auto* me = static_cast<NoSpaces*>(self);
        ++me->calls;
        if (text.find(L' ') == std::wstring::npos)
            return true;
        *error = me->error;
        return false;
    }
};

struct Fixture {
    // Must stay above dialog, which is created on this window and destroyed before it.
    HostWindow host;
    std::unique_ptr<StringDialog> dialog = StringDialog::create(&host);
    // Buttons are found by position, 0 for OK and 1 for Cancel; the first test confirms this
    // through their results. A dialog created without buttons has neither.
    afControlButton* ok() const { return dialog->getButtons().at(0); }
    afControlButton* cancel() const { return dialog->getButtons().at(1); }
};

TEST(StringDialogTest, IsBuiltWithPromptFieldAndStandardButtons) {
    Fixture f;
    // Without an owner there is no dialog: create returns null.
    EXPECT_EQ(nullptr, StringDialog::create(nullptr).get());
    ASSERT_EQ(2u, f.dialog->getButtons().size());
    EXPECT_EQ(RESULT_OK, f.dialog->getButtonResult(f.ok()));
    EXPECT_EQ(RESULT_CANCEL, f.dialog->getButtonResult(f.cancel()));
    EXPECT_TRUE(f.ok()->isDefault());
    EXPECT_EQ(L"Please, enter string:", f.dialog->getPrompt()->getText());
    EXPECT_EQ(2, f.dialog->getPrompt()->getVisualStyle());
    EXPECT_EQ(static_cast<afViewPlatform*>(f.dialog->getEdit()), f.dialog->getPrompt()->getPartner());
    EXPECT_FALSE(f.dialog->getIconLabel()->isVisible());
    EXPECT_EQ(f.dialog->getEdit()->getHandle(), GetFocus());

    HostWindow bare;
    auto noButtons = StringDialog::create(&bare, true);
    EXPECT_TRUE(noButtons->getButtons().empty());
}

TEST(StringDialogTest, TheValueIsTheFieldAtClosingWhateverClosedIt) {
    struct Case {
        const char* how;
        std::function<void(Fixture&)> close;
        uint32_t result;
    };
    const Case cases[] = {
        {"OK", [](Fixture& f) { clickButton(f.ok()); }, RESULT_OK},
        {"Cancel", [](Fixture& f) { clickButton(f.cancel()); }, RESULT_CANCEL},
        {"close box", [](Fixture& f) { SendMessageW(f.dialog->getHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); },
         RESULT_CANCEL},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.dialog->setValue(L"old name");
        int start = -1, end = -1;
        EXPECT_TRUE(f.dialog->getEdit()->getSelection(start, end));
        EXPECT_EQ(0, start);
        // "old name" has 8 characters, so a selection from 0 to 8 covers all of it.
        EXPECT_EQ(8, end) << c.how << ": the initial value is selected whole";
        std::wstring valueWhileOpen = L"unset";
        // The first step reads the value before it types. It is already empty although "old name"
        // was set, because the run clears it and the field's text becomes the value only at
        // closing.
        uint32_t result = runSteps(f.dialog.get(), {[&] {
                                                        valueWhileOpen = f.dialog->getValue();
                                                        type(f.dialog.get(), L"new name");
                                                    },
                                                    [&] { c.close(f); }});
        EXPECT_EQ(c.result, result) << c.how;
        EXPECT_EQ(L"", valueWhileOpen) << c.how << ": emptied when the run starts";
        // Cancel and the close box keep the typed text as well, so a caller must look at the
        // result before using the value.
        EXPECT_EQ(L"new name", f.dialog->getValue()) << c.how;
    }
}

TEST(StringDialogTest, ARefusingValidatorKeepsTheDialogOpenAndSaysWhy) {
    Fixture f;
    NoSpaces rule;
    // The dialog is given the rule's address for its calls to validate, so the rule has to live
    // until the run is over.
    f.dialog->setValidator(&rule, &NoSpaces::validate);
    bool openAfterRefusal = false;
    std::wstring shownPrompt;
    int shownStyle = 0;
    int start = -1, end = -1;
    // Four ticks: type "two words", press OK and be refused, look at the dialog and type
    // "oneword", press OK again. The validator is asked at each OK, hence two calls.
    uint32_t result =
        runSteps(f.dialog.get(), {[&] { type(f.dialog.get(), L"two words"); }, [&] { clickButton(f.ok()); },
                                  [&] {
                                      openAfterRefusal = IsWindow(f.dialog->getHandle()) != FALSE;
                                      shownPrompt = f.dialog->getPrompt()->getText();
                                      shownStyle = f.dialog->getPrompt()->getVisualStyle();
                                      // Read before the new text is typed, since replacing the
                                      // field's text changes the selection.
                                      f.dialog->getEdit()->getSelection(start, end);
                                      type(f.dialog.get(), L"oneword");
                                  },
                                  [&] { clickButton(f.ok()); }});
    EXPECT_EQ(RESULT_OK, result);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(L"Spaces are not allowed.", shownPrompt);
    // The prompt starts out with style 2, as the first test checks; a refusal that brings a
    // message switches it to 4.
    EXPECT_EQ(4, shownStyle);
    EXPECT_EQ(0, start);
    EXPECT_EQ(9, end) << "the refused text is selected whole";
    EXPECT_EQ(2, rule.calls);
    EXPECT_EQ(L"oneword", f.dialog->getValue());
}

TEST(StringDialogTest, ASilentRefusalKeepsThePromptAndCancelNeverValidates) {
    Fixture f;
    NoSpaces rule;
    // With no message to show, the refusal must leave the prompt at "Name:" while still keeping
    // the dialog open.
    rule.error.clear();
    f.dialog->setValidator(&rule, &NoSpaces::validate);
    f.dialog->setPrompt(L"Name:");
    std::wstring shownPrompt;
    bool openAfterRefusal = false;
    uint32_t result = runSteps(f.dialog.get(), {[&] { type(f.dialog.get(), L"a b"); }, [&] { clickButton(f.ok()); },
                                                [&] {
                                                    openAfterRefusal = IsWindow(f.dialog->getHandle()) != FALSE;
                                                    shownPrompt = f.dialog->getPrompt()->getText();
                                                    clickButton(f.cancel());
                                                }});
    EXPECT_EQ(RESULT_CANCEL, result);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(L"Name:", shownPrompt);
    EXPECT_EQ(1, rule.calls) << "Cancel asked the validator";
    // The refused text is still the value after Cancel: it is what the field held at closing,
    // though the validator never accepted it.
    EXPECT_EQ(L"a b", f.dialog->getValue());
}

// Caught in the program: Enter that took an item from a chooser's open list pressed the dialog's
// default button too (creating an entry, closing the preferences), and Escape that shut the list
// closed the dialog.
TEST(StringDialogTest, EnterAndEscapeInAnOpenListAreTheListsOwn) {
    Fixture f;
    afControlComboBox* chooser = afControlComboBox::create(f.dialog.get(), true);
    for (int i = 0; i < 3; ++i)
        chooser->addItem(L"item " + std::to_wstring(i), -1, i);
    // The chooser's window wraps a real combo box. This message asks for that inner window, which
    // takes the focus and knows whether the list is open.
    HWND inner = reinterpret_cast<HWND>(SendMessageW(chooser->getHandle(), CBEM_GETCOMBOCONTROL, 0, 0));
    ASSERT_NE(nullptr, inner);
    // As the key invoker hands the window a key whose focused control has no view of its own
    // (the list's inner box), before the system's dialog handling and the control see it.
    auto press = [&](int key) {
        afEvent down = makeEvent(inner, WM_KEYDOWN, key);
        // True means that the dialog took the key; false leaves it to the control.
        return f.dialog->dispatchKeyDown(&down);
    };
    // For the two presses on an open list the starting values are the opposite of what is
    // expected, so a step that never ran would fail the checks.
    struct Seen {
        bool taken = true, dropped = false;
    } enter, escape, enterShut;
    // Records that the list really was open before pressing the key; without that, a key the
    // dialog left alone would prove nothing.
    auto dropAndPress = [&](Seen& seen, int key) {
        SetFocus(inner);
        SendMessageW(inner, CB_SHOWDROPDOWN, TRUE, 0);
        seen.dropped = SendMessageW(inner, CB_GETDROPPEDSTATE, 0, 0) != 0;
        seen.taken = press(key);
        // The key went only to the dialog's dispatch, so the list is shut here by hand. The third
        // step relies on finding it shut.
        SendMessageW(inner, CB_SHOWDROPDOWN, FALSE, 0);
    };
    uint32_t result = runSteps(f.dialog.get(), {[&] { dropAndPress(enter, VK_RETURN); },
                                                [&] { dropAndPress(escape, VK_ESCAPE); },
                                                [&] { enterShut.taken = press(VK_RETURN); },
                                                [&] { clickButton(f.cancel()); }});
    EXPECT_TRUE(enter.dropped && escape.dropped);
    EXPECT_FALSE(enter.taken) << "Enter in the open list reached the dialog";
    EXPECT_FALSE(escape.taken) << "Escape in the open list reached the dialog";
    EXPECT_TRUE(enterShut.taken) << "with the list shut, Enter is the dialog's again";
    // The Enter of the third step pressed the default OK button. Had it not, the last step's
    // Cancel would have ended the run with RESULT_CANCEL.
    EXPECT_EQ(RESULT_OK, result);
}

} // namespace
