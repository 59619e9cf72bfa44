/*
 * Drives the progress dialog through its setters and reads the outcome back from Windows: the
 * caption, the style bits and the answers of the progress bar. Each test builds the dialog over a
 * host window of its own, which the dialog disables for as long as it exists. Closing is not
 * decided by the dialog: its Cancel button asks a callback, and only a true answer destroys the
 * window. Tests that do not close it that way destroy the window themselves while the host is
 * still alive.
 */
#include "corvel/app/OperationProgressDialog.h"
#include "../../ui_framework/widgets/tests/WidgetHost.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlProgressBar.h"
#include "corvel/widgets/afLabel.h"
#include "zem/text/ReadableSize.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::pumpUntil;

namespace {

// The buffer starts zeroed, so a failed read gives an empty string. Captions longer than 255
// characters are cut.
std::wstring captionOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// With several bits given, all of them must be set, not just one.
bool hasStyle(HWND hwnd, DWORD bits) {
    return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & bits) == bits;
}

::testing::AssertionResult showsRemaining(OperationProgressDialog* dialog, int64_t seconds,
                                          const std::wstring& caption) {
    dialog->setRemaining(seconds);
    std::wstring shown = captionOf(dialog->getHandle());
    if (shown == caption)
        return ::testing::AssertionSuccess();
    // The caption is narrowed unit by unit, which is enough for a failure message but would garble
    // text outside ASCII.
    return ::testing::AssertionFailure() << seconds << " s shows \"" << std::string(shown.begin(), shown.end()) << "\"";
}

TEST(OperationProgressDialogTest, TheCaptionTellsTheTimeLeft) {
    HostWindow host;
    auto dialog = OperationProgressDialog::create(&host);
    ASSERT_NE(nullptr, dialog.get());
    // The expected durations come from the formatter itself, so the test pins the words around the
    // duration and not its format. Zero is a real time left; only negative values mean unknown,
    // and -30 after 90 shows that the caption can go back to estimating.
    std::wstring zero, ninety;
    zem::formatDuration(&zero, 0);
    zem::formatDuration(&ninety, 90);
    EXPECT_TRUE(showsRemaining(dialog.get(), -1, L"Estimating time..."));
    EXPECT_TRUE(showsRemaining(dialog.get(), 0, zero + L" remaining..."));
    EXPECT_TRUE(showsRemaining(dialog.get(), 90, ninety + L" remaining..."));
    EXPECT_TRUE(showsRemaining(dialog.get(), -30, L"Estimating time..."));
    DestroyWindow(dialog->getHandle());
}

TEST(OperationProgressDialogTest, IsBuiltHiddenWithItsTextsAndDrivesTheBar) {
    HostWindow host;
    // Without a parent no dialog is made, and the caller gets an empty pointer.
    EXPECT_EQ(nullptr, OperationProgressDialog::create(nullptr).get());
    auto dialog = OperationProgressDialog::create(&host);
    HWND hwnd = dialog->getHandle();
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    EXPECT_STREQ(L"OperationProgressDialog", className);
    EXPECT_EQ(L"operation_progress_dialog", dialog->getName());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(L"Copying...", dialog->getHeading()->getText());
    EXPECT_EQ(L"...", dialog->getSource()->getText());
    EXPECT_EQ(L"...", dialog->getTarget()->getText());
    dialog->setHeading(L"Moving...");
    dialog->setSource(L"C:\\a\\file.txt");
    dialog->setTarget(L"D:\\b");
    EXPECT_EQ(L"Moving...", dialog->getHeading()->getText());
    EXPECT_EQ(L"C:\\a\\file.txt", dialog->getSource()->getText());
    EXPECT_EQ(L"D:\\b", dialog->getTarget()->getText());

    HWND bar = dialog->getProgressBar()->getHandle();
    // With FALSE, PBM_GETRANGE returns the upper limit, and with TRUE the lower one.
    EXPECT_EQ(100, SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) << "0-100 at creation";
    dialog->setProgressStyle(0);
    EXPECT_TRUE(hasStyle(bar, PBS_MARQUEE));
    // Styles other than 0 and 1 must be ignored. They are tried while the marquee is on, so that a
    // wrong fallback to the plain bar would be noticed.
    dialog->setProgressStyle(2);
    dialog->setProgressStyle(-1);
    EXPECT_TRUE(hasStyle(bar, PBS_MARQUEE)) << "an unknown style changed the bar";
    dialog->setProgressStyle(1);
    EXPECT_TRUE(hasStyle(bar, PBS_SMOOTH));
    EXPECT_FALSE(hasStyle(bar, PBS_MARQUEE));
    dialog->setRange(250);
    // Positions are counted in the units of the range and not in percent: 125 of 250 is half the
    // bar.
    dialog->setPosition(125);
    EXPECT_EQ(250, SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(0, SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
    EXPECT_EQ(125, SendMessageW(bar, PBM_GETPOS, 0, 0));

    DestroyWindow(hwnd);
}

// The front end's close request: refuses while the operation is still winding down.
struct CloseRequest {
    int asked = 0;
    bool allow = false;
    // Static, since the dialog takes a plain function and hands the object back as self.
    static bool ask(void* self, afWindow*) {
        auto* me = static_cast<CloseRequest*>(self);
        ++me->asked;
        return me->allow;
    }
};

TEST(OperationProgressDialogTest, CancelAsksTheFrontEndWhichDecidesTheClosing) {
    HostWindow host;
    auto dialog = OperationProgressDialog::create(&host);
    HWND hwnd = dialog->getHandle();
    CloseRequest request;
    dialog->setCloseCallback(&request, &CloseRequest::ask);
    dialog->getCancelButton()->click();
    // The click takes effect through the message queue, so the test pumps until the question has
    // been asked and only then checks that the refusal kept the window.
    ASSERT_TRUE(pumpUntil([&] { return request.asked == 1; }));
    EXPECT_TRUE(IsWindow(hwnd)) << "closed although the front end refused";
    request.allow = true;
    dialog->getCancelButton()->click();
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_EQ(2, request.asked);
}

TEST(OperationProgressDialogTest, OnlyTheOwnersItDisabledAreEnabledAgain) {
    struct Case {
        const char* what;
        bool ownerEnabledBefore;
    };
    // The dialog has to remember whether it was the one that disabled the owner. In the second
    // case the owner was disabled beforehand, and enabling it on closing would open it up beneath
    // the outer modal window.
    const Case cases[] = {{"an enabled owner", true}, {"an owner an outer modal window disabled", false}};
    for (const Case& c : cases) {
        HostWindow host;
        EnableWindow(host.getHandle(), c.ownerEnabledBefore ? TRUE : FALSE);
        auto dialog = OperationProgressDialog::create(&host);
        EXPECT_FALSE(IsWindowEnabled(host.getHandle())) << c.what << " was left enabled";
        DestroyWindow(dialog->getHandle());
        // The owner's state must be back as soon as DestroyWindow() returns, because no messages
        // are pumped in between. The comparison with FALSE turns the BOOL into a bool for the
        // check.
        EXPECT_EQ(c.ownerEnabledBefore, IsWindowEnabled(host.getHandle()) != FALSE) << c.what;
        EnableWindow(host.getHandle(), TRUE);
    }
}

} // namespace
