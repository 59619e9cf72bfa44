/*
 * Runs message boxes in their real modal loop and checks the result code that comes out. Since
 * runModal blocks, runAnswered first sets a timer whose callback then answers from inside the loop
 * with a key, a click or a close. The pending answer and the timer id are globals, as a timer
 * procedure receives no object pointer, so one answer can wait at a time. An answer that fails to
 * close its box leaves the test waiting.
 */
#include "corvel/widgets/afMessageBox.h"
#include "WidgetHost.h"
#include "corvel/ui/afIcon.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afLabel.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::makeEvent;

namespace {

constexpr uint32_t RESULT_YES = 0x79dcdd47u;
constexpr uint32_t RESULT_NO = 0x67aa281fu;
// Also the result a box gives when it is closed without any button, so this value must agree with
// the one the box uses itself.
constexpr uint32_t RESULT_CANCEL = 0x5616c572u;

// What the timer does once the modal loop runs.
std::function<void()> g_answer;
UINT_PTR g_timer = 0;

// Stops the timer before answering, so the answer runs once. The function is moved out and the
// global cleared first, which leaves both globals free for another box opened from within the
// answer.
void CALLBACK answerNow(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_timer);
    g_timer = 0;
    std::function<void()> answer = std::move(g_answer);
    g_answer = nullptr;
    if (answer)
        answer();
}

uint32_t runAnswered(afMessageBox* box, std::function<void()> answer) {
    g_answer = std::move(answer);
    // The timer fires when messages are dispatched, so the answer cannot come before the modal
    // loop runs.
    g_timer = SetTimer(nullptr, 0, 30, &answerNow);
    return box->runModal();
}

// Gives the key to the focused view directly, bypassing the message queue. If the focus is on no
// view of the framework, nothing is sent.
void pressKey(int key, int modifiers = 0) {
    afViewPlatform* focused = afViewPlatform::viewFromHandle(GetFocus());
    if (!focused)
        return;
    afEvent down = makeEvent(focused->getHandle(), WM_KEYDOWN, key, 0, 0, modifiers);
    afEvent up = makeEvent(focused->getHandle(), WM_KEYUP, key, 0, 0, modifiers);
    focused->dispatchKeyDown(&down);
    focused->dispatchKeyUp(&up);
}

// A press and a release at the same point inside the button make a click. Both messages are sent,
// not posted, so the click has been handled on return.
void clickButton(afControlButton* button) {
    SendMessageW(button->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(button->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// A question box as the prompts build it: Yes (Y, default), No (N), Cancel.
struct Question {
    explicit Question(afView* owner) : box(afMessageBox::create(owner)) {
        box->addLabel(L"Save the changes?", 2, 1, afLabel::WRAP_WORDS);
        yes = box->addButton(L"&Yes", RESULT_YES, true, 'Y');
        no = box->addButton(L"&No", RESULT_NO, false, 'N');
        cancel = box->addButton(L"&Cancel", RESULT_CANCEL, false);
    }
    std::unique_ptr<afMessageBox> box;
    // The box owns the buttons, so these pointers are not to be used after it is gone.
    afControlButton *yes, *no, *cancel;
};

struct AnswerCase {
    const char* how;
    std::function<void(Question&)> answer;
    uint32_t result;
};

::testing::AssertionResult answersWith(const AnswerCase& c) {
    HostWindow host;
    Question question(&host);
    uint32_t result = runAnswered(question.box.get(), [&] { c.answer(question); });
    if (result == c.result)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.how << ": 0x" << std::hex << result << " instead of 0x" << c.result;
}

TEST(MessageBoxTest, EachWayOfAnsweringGivesItsResult) {
    const AnswerCase cases[] = {
        {"click No", [](Question& q) { clickButton(q.no); }, RESULT_NO},
        {"Enter", [](Question&) { pressKey(VK_RETURN); }, RESULT_YES},
        {"Escape", [](Question&) { pressKey(VK_ESCAPE); }, RESULT_CANCEL},
        {"close box", [](Question& q) { SendMessageW(q.box->getHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, RESULT_CANCEL},
        {"N", [](Question&) { pressKey('N'); }, RESULT_NO},
        {"Ctrl+Y is not Y",
         [](Question& q) {
             // The modifier value 1 is Ctrl here. If the shortcut wrongly took this key, the
             // result would be Yes. The click on Cancel then ends the loop.
             pressKey('Y', 1);
             clickButton(q.cancel);
         },
         RESULT_CANCEL},
    };
    for (const AnswerCase& c : cases)
        EXPECT_TRUE(answersWith(c));
}

TEST(MessageBoxTest, ButtonsKeepTheirOrderAndTheLastDefaultHasTheFocus) {
    HostWindow host;
    auto box = afMessageBox::create(&host);
    EXPECT_FALSE(box->getIconLabel()->isVisible()); // no icon until one is given
    afControlButton* first = box->addButton(L"First", RESULT_YES, true);
    afControlButton* second = box->addButton(L"Second", RESULT_NO, true);
    afControlButton* third = box->addButton(L"Third", RESULT_CANCEL, false);
    // Each default button takes over the default role and the focus from the one before, even
    // before the box runs. The third is not a default and leaves both alone.
    EXPECT_EQ(second->getHandle(), GetFocus());
    EXPECT_EQ(static_cast<afView*>(second), box->getDefaultButton());
    EXPECT_TRUE(second->isDefault());
    EXPECT_FALSE(first->isDefault());
    // This is how the dialog functions of Windows recognise the default button.
    EXPECT_EQ(DLGC_DEFPUSHBUTTON, SendMessageW(second->getHandle(), WM_GETDLGCODE, 0, 0));
    // The order in which Tab visits the buttons is the order in which they were added.
    EXPECT_EQ(second->getHandle(), GetNextDlgTabItem(box->getHandle(), first->getHandle(), FALSE));
    EXPECT_EQ(third->getHandle(), GetNextDlgTabItem(box->getHandle(), second->getHandle(), FALSE));
    afIcon icon(110, 32);
    box->setIcon(&icon);
    EXPECT_TRUE(box->getIconLabel()->isVisible());
    EXPECT_EQ(nullptr, afMessageBox::create(nullptr).get());
    uint32_t result = runAnswered(box.get(), [&] {
        RECT client;
        GetClientRect(box->getHandle(), &client);
        EXPECT_GE(client.right, afMessageBox::MINIMUM_WIDTH);
        clickButton(first);
    });
    EXPECT_EQ(RESULT_YES, result);
}

// Without a window manager every box opened at the screen's top left corner.
TEST(MessageBoxTest, ABoxOpensCentredOverItsOwnersWindow) {
    HostWindow host;
    // A place away from the screen's corner tells the two outcomes apart: the owner's centre is at
    // 550, 400.
    SetWindowPos(host.getHandle(), nullptr, 200, 150, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    auto box = afMessageBox::create(&host);
    box->addLabel(L"Search end reached", 0, 1, 0);
    box->addButton(L"&OK", RESULT_YES, true);
    RECT shown{};
    runAnswered(box.get(), [&] {
        // The rectangle has to be read inside the loop, because the window no longer exists once
        // runModal has returned.
        GetWindowRect(box->getHandle(), &shown);
        box->close(RESULT_YES);
    });
    RECT owner{};
    GetWindowRect(host.getHandle(), &owner);
    // The tolerance of 2 pixels absorbs the rounding when odd sizes are halved.
    EXPECT_NEAR((owner.left + owner.right) / 2, (shown.left + shown.right) / 2, 2);
    EXPECT_NEAR((owner.top + owner.bottom) / 2, (shown.top + shown.bottom) / 2, 2);
    EXPECT_GE(shown.right - shown.left, afMessageBox::MINIMUM_WIDTH);
}

TEST(MessageBoxTest, ABoxWithoutButtonsClosesOnlyThroughItsCloseCommand) {
    HostWindow host;
    auto box = afMessageBox::create(&host);
    box->addLabel(L"Working", 2, 0, afLabel::WRAP_ELLIPSIS);
    // Posted, not sent, so the box closes from its own loop after the timer callback has returned.
    EXPECT_EQ(RESULT_CANCEL, runAnswered(box.get(), [&] { PostMessageW(box->getHandle(), WM_CLOSE, 0, 0); }));
}

TEST(MessageBoxTest, TheCheckBoxStateOutlivesTheWindow) {
    HostWindow host;
    auto box = afMessageBox::create(&host);
    EXPECT_FALSE(box->getCheckBox()->isVisible());
    wchar_t placeholder[64] = {};
    GetWindowTextW(box->getCheckBox()->getHandle(), placeholder, 64);
    // The check box exists from the start, hidden and with this placeholder, until a text is set.
    EXPECT_STREQ(L"<Hey! Fill the text, will ya?>", placeholder);
    try {
        box->setCheckBox(L"");
        ADD_FAILURE() << "an empty check box text was taken";
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"Label was not set for visible checkbox.", e.message());
    }
    box->setCheckBox(L"Don't ask again");
    EXPECT_TRUE(box->getCheckBox()->isVisible());
    afControlButton* ok = box->addButton(L"OK", RESULT_YES, true);
    uint32_t result = runAnswered(box.get(), [&] {
        // The notification a native check box sends to its parent when clicked. The box has to
        // take the new state from it.
        SendMessageW(box->getHandle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(box->getCheckBox()->getHandle()));
        clickButton(ok);
    });
    EXPECT_EQ(RESULT_YES, result);
    // The window is already destroyed here, so the state below must have been kept by the box
    // object and cannot be read from the control.
    EXPECT_EQ(nullptr, box->getHandle());
    EXPECT_TRUE(box->isChecked());
}

} // namespace
