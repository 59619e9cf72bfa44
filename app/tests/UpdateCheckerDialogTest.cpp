/*
 * Drives an UpdateCheckerDialog window, owned by a host window, through its pages 1 to 4 and
 * checks titles, texts, default buttons, size, position and what closing does to the owner. The
 * fixture builds host and dialog anew for each test, so no page or window state carries over. Page
 * checks go through showsPage, which is handed the title read back from the window itself. Tests
 * that measure the window, or wait for it to close, let queued messages run first.
 */
#include "corvel/app/UpdateCheckerDialog.h"

#include "../../ui_framework/core/tests/support/TestWidgets.h"
#include "corvel/app/UpdateInfo.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afLabel.h"

#include <gtest/gtest.h>

#include <string>

using corvel::UpdateCheckerDialog;

namespace {

// Cuts each wide character down to one char, so it suits only the plain ASCII texts put into
// failure messages, not comparisons.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A dialog owned by a top-level host window, as the main window owns it.
class UpdateCheckerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::WithResources resources;
        host.create();
        // A failed ASSERT leaves SetUp at once and gtest skips the test body, so no test runs with
        // a null dialog.
        ASSERT_NE(nullptr, host.getHandle()) << "windows need a display (run under Xvfb)";
        dialog = UpdateCheckerDialog::create(&host);
    }

    std::wstring windowTitle() const {
        // Room for 127 characters and the terminator; a longer title would come back cut. The
        // zeroed array yields an empty string if the call writes nothing.
        wchar_t text[128] = {};
        GetWindowTextW(dialog->getHandle(), text, 128);
        return text;
    }

    // Declared before dialog because members are destroyed in reverse order: the dialog goes
    // first, while its owner still exists.
    uitest::TestWidget host{nullptr, false};
    std::unique_ptr<UpdateCheckerDialog> dialog;
};

struct PageCase {
    int page;
    const wchar_t* title;
    const wchar_t* primary; // the default button's name
};

::testing::AssertionResult showsPage(UpdateCheckerDialog& dialog, const PageCase& c, const std::wstring& title) {
    if (dialog.getPage() != c.page || title != c.title)
        return ::testing::AssertionFailure()
               << "page " << dialog.getPage() << " titled " << narrow(title) << ", expected " << c.page;
    // Compares views, not names: "cancel" exists on all four pages, so only the one on the
    // expected page counts.
    if (dialog.getDefaultButton() != dialog.findOnPage(c.page, c.primary))
        return ::testing::AssertionFailure() << "page " << c.page << ": default is not " << narrow(c.primary);
    // Uses the cancel button as a probe, since each page has one; its grandparent's visibility
    // tells whether the page is shown. Exactly one of the four may be visible.
    for (int page = 1; page <= 4; ++page) {
        bool shown = dialog.findOnPage(page, L"cancel")->getParent()->getParent()->isVisible();
        if (shown != (page == c.page))
            return ::testing::AssertionFailure()
                   << "page " << page << (shown ? " shown" : " hidden") << " on page " << c.page;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(UpdateCheckerDialogTest, OpensOnTheCheckingPageWithItsOwnersDisabled) {
    EXPECT_TRUE(showsPage(*dialog, {1, L"Checking for updates...", L"cancel"}, windowTitle()));
    // Nothing has called show() yet, so create() alone must have disabled the owner.
    EXPECT_FALSE(IsWindowEnabled(host.getHandle()));
    EXPECT_EQ(host.getHandle(), GetWindow(dialog->getHandle(), GW_OWNER));
}

TEST_F(UpdateCheckerDialogTest, EachPageHasItsTitleAndDefaultButton) {
    // Ends on page 1, so the return to the first page is covered too, and the out-of-range calls
    // below must leave that 1 in place.
    const PageCase cases[] = {
        {2, L"Update has been found!", L"download"},
        {3, L"Corvel is up to date!", L"cancel"},
        {4, L"Error!", L"cancel"},
        {1, L"Checking for updates...", L"cancel"},
    };
    for (const PageCase& c : cases) {
        dialog->setPage(c.page);
        EXPECT_TRUE(showsPage(*dialog, c, windowTitle()));
    }
    // Pages outside 1 to 4 change nothing.
    dialog->setPage(0);
    dialog->setPage(5);
    EXPECT_EQ(1, dialog->getPage());
}

TEST_F(UpdateCheckerDialogTest, PagesCarryTheirTextsAndButtons) {
    const struct {
        int page;
        const wchar_t* name;
        const wchar_t* text;
    } views[] = {
        {1, L"cancel", L"&Cancel"},
        {2, L"download", L"&Download Corvel"},
        {2, L"cancel", L"&Close"},
        {2, L"title", L"Update is available!"},
        {2, L"version", L"Corvel <version>"},
        {3, L"cancel", L"&Close"},
        {4, L"cancel", L"&Close"},
    };
    for (const auto& v : views) {
        corvel::afView* view = dialog->findOnPage(v.page, v.name);
        ASSERT_NE(nullptr, view) << v.page << " " << narrow(v.name);
        // The static_cast is unchecked, so isVirtual() has to pick the type: a virtual view is
        // read as an afLabel, any other as an afViewPlatform. A new row must name a view that fits
        // this split.
        std::wstring text = view->isVirtual() ? static_cast<corvel::afLabel*>(view)->getText()
                                              : static_cast<corvel::afViewPlatform*>(view)->getText();
        EXPECT_EQ(v.text, text) << v.page << " " << narrow(v.name);
    }
}

TEST_F(UpdateCheckerDialogTest, ShowsTheUpdatesVersionAndKeepsItsDownloadUrl) {
    corvel::UpdateInfo info;
    info.downloadUrl = L"http://127.0.0.1/get";
    info.version = L"3.6.0";
    info.build = L"20130101-1";
    info.branch = L"stable";
    dialog->showInfo(info);
    EXPECT_EQ(L"http://127.0.0.1/get", dialog->getDownloadUrl());
    EXPECT_EQ(L"Corvel 3.6.0 (20130101-1) stable",
              static_cast<corvel::afLabel*>(dialog->findOnPage(2, L"version"))->getText());
    EXPECT_EQ(L"&Download Corvel 3.6.0",
              static_cast<corvel::afViewPlatform*>(dialog->findOnPage(2, L"download"))->getText());
}

TEST_F(UpdateCheckerDialogTest, TakesAtLeastItsMinimumWidth) {
    dialog->show();
    uitest::drainMessages();
    RECT client;
    GetClientRect(dialog->getHandle(), &client);
    EXPECT_GE(client.right - client.left, UpdateCheckerDialog::MINIMUM_WIDTH);
}

TEST_F(UpdateCheckerDialogTest, CloseIsGrantedAndEnablesTheOwnersAgain) {
    static_cast<corvel::afControlButton*>(dialog->findOnPage(1, L"cancel"))->click();
    // The dialog object outlives its window; a null handle is the sign that the window is gone,
    // and only then is the owner looked at.
    ASSERT_TRUE(uitest::pumpUntil([&] { return dialog->getHandle() == nullptr; }));
    EXPECT_TRUE(IsWindowEnabled(host.getHandle()));
}

// Caught: the window opened at its owner's top-left, 300 pixels high and mostly empty, and
// each layout pass moved it by its owner's position again.
TEST_F(UpdateCheckerDialogTest, OpensCentredOverItsOwnerAsHighAsItsPageAndStaysThere) {
    // Off the screen's origin on purpose: an owner position added twice, or left out, would shift
    // the centre and show up below.
    SetWindowPos(host.getHandle(), nullptr, 100, 80, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    dialog->setPage(UpdateCheckerDialog::PAGE_ERROR);
    dialog->centerOverOwner();
    dialog->show();
    uitest::drainMessages();
    RECT owner, shown;
    GetWindowRect(host.getHandle(), &owner);
    GetWindowRect(dialog->getHandle(), &shown);
    // One pixel of tolerance, because halving odd sums in integers drops the remainder.
    EXPECT_NEAR((owner.left + owner.right) / 2, (shown.left + shown.right) / 2, 1);
    EXPECT_NEAR((owner.top + owner.bottom) / 2, (shown.top + shown.bottom) / 2, 1);
    RECT client;
    GetClientRect(dialog->getHandle(), &client);
    // Brings the measured height up to date before it is compared with the client area.
    dialog->validateLayout();
    EXPECT_EQ(static_cast<LONG>(dialog->getMeasuredHeight()), client.bottom - client.top);
    EXPECT_LT(client.bottom - client.top, 300);
    // A page of another height: the window changes its height, not its place.
    dialog->setPage(UpdateCheckerDialog::PAGE_UP_TO_DATE);
    uitest::drainMessages();
    RECT after;
    GetWindowRect(dialog->getHandle(), &after);
    EXPECT_EQ(shown.left, after.left);
    EXPECT_EQ(shown.top, after.top);
}
