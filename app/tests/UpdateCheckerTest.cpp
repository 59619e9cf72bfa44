// The server's socket header must come before the system's window header.
#include "support/LoopbackServer.h"

#include "../../ui_framework/core/tests/support/TestWidgets.h"
#include "corvel/app/UpdateChecker.h"
#include "corvel/app/UpdateCheckerDialog.h"
#include "corvel/app/UpdateCheckerTask.h"
#include "corvel/ui/afEvent.h"
#include "corvel/widgets/ToolStripStatus.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "support/LogCapture.h"
#include "zem/thread/MessageRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

using corvel::ToolStripStatus;
using corvel::UpdateChecker;
using corvel::UpdateCheckerDialog;
using zemtest::httpAnswer;
using zemtest::LoopbackServer;

namespace {

// Runs an update checker against a loopback server in the test's own process and checks what each
// kind of reply leaves behind: the dialog's page, the kept update, the status strip's notice and
// the log. The fixture builds the host window, the message registry, the strip and the checker in
// that order, since each later one is given something made earlier. A test points the checker at a
// server, calls run() and then pumps messages until the checker is no longer running. The last
// tests destroy the checker in the middle of a check, or while its notice is still shown.
const char* const UPDATE = "{\"url_download\": \"http://127.0.0.1/get\", \"url_notes\": \"http://127.0.0.1/notes\", "
                           "\"version\": \"3.6.0\", \"build\": \"20130101-1\", \"branch\": \"stable\"}";

// A checker with the status strip and the owner window of the main window's place.
class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null value removes the variable from this process. A proxy found there could take the
        // requests meant for 127.0.0.1.
        for (const wchar_t* name : {L"http_proxy", L"HTTP_PROXY", L"https_proxy", L"HTTPS_PROXY", L"all_proxy"})
            SetEnvironmentVariableW(name, nullptr);
        uitest::WithResources resources;
        host.create();
        ASSERT_NE(nullptr, host.getHandle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        // The registry is tied to the host's handle, so the window has to exist by now.
        registry->init(host.getHandle());
        status = new ToolStripStatus(&host);
        host.setContentView(status);
        status->setDefaultText(L"Ready");
        // A finished entry leaves the strip at a step, so a short interval keeps the waits for an
        // empty queue well inside their 5 seconds.
        status->setStepInterval(20);
        checker = std::make_unique<UpdateChecker>(status, &host);
    }
    void TearDown() override {
        // The checker goes first because it was given plain pointers to the strip and the host.
        // Messages still queued are drained while the registry is up, and only then is it shut
        // down.
        checker.reset();
        DestroyWindow(host.getHandle());
        uitest::drainMessages();
        registry->shutdown();
        registry.reset();
    }

    // Takes the port from a server that already exists, so it must be called for each new server,
    // before run().
    void point(LoopbackServer& server) { checker->setServer(L"127.0.0.1", server.port()); }
    bool awaitResult() {
        // False after 15 seconds without a result. The end of the check does not mean that the
        // strip has dropped its entry, so tests that read the notice also wait for an empty queue.
        return uitest::pumpUntil([&] { return !checker->isRunning(); }, 15000);
    }
    std::wstring statusText() const { return status->getMessageButton()->getText(); }
    bool showsChecking() const {
        return status->getCurrent() && status->getCurrent()->text == L"Checking for update...";
    }

    uitest::TestWidget host{nullptr, false};
    std::unique_ptr<zem::MessageRegistry> registry;
    ToolStripStatus* status = nullptr; // the host's content
    std::unique_ptr<UpdateChecker> checker;
};

// One server reply and the state it must lead to; the name only labels failure messages.
struct ResultCase {
    const char* name;
    std::string reply;
    int page;              // the window's page afterwards
    bool known;            // an update is kept
    const wchar_t* notice; // the status strip's default text afterwards
    // Lines captured from the "Corvel" log source during this case alone.
    size_t logLines;
};

::testing::AssertionResult endsAs(const ResultCase& c, UpdateChecker& checker, const std::wstring& notice,
                                  size_t logLines) {
    UpdateCheckerDialog* dialog = checker.getDialog();
    // The checks stop at the first difference, so a failure names one cause. Page -1 in the
    // message means that there was no dialog at all.
    if (!dialog || dialog->getPage() != c.page)
        return ::testing::AssertionFailure() << c.name << ": page " << (dialog ? dialog->getPage() : -1);
    if ((checker.getKnownUpdate() != nullptr) != c.known)
        return ::testing::AssertionFailure() << c.name << ": update " << (c.known ? "not " : "") << "kept";
    if (notice != c.notice)
        return ::testing::AssertionFailure() << c.name << ": notice " << std::string(notice.begin(), notice.end());
    if (logLines != c.logLines)
        return ::testing::AssertionFailure() << c.name << ": " << logLines << " log lines";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(UpdateCheckerTest, ShowsEachResultOnItsPageAndAnUpdateInTheStatusStrip) {
    const std::string ok = "HTTP/1.0 200 OK";
    // The cases share one checker, so the update has to come last: once an update is known, run()
    // starts no further check and a later case would never reach its server.
    const ResultCase cases[] = {
        {"up to date", httpAnswer(ok, "{}"), UpdateCheckerDialog::PAGE_UP_TO_DATE, false, L"Ready", 0},
        {"not JSON", httpAnswer(ok, "nonsense"), UpdateCheckerDialog::PAGE_ERROR, false, L"Ready", 1},
        {"status 500", httpAnswer("HTTP/1.0 500 Oops", "{}"), UpdateCheckerDialog::PAGE_ERROR, false, L"Ready", 1},
        {"update", httpAnswer(ok, UPDATE), UpdateCheckerDialog::PAGE_AVAILABLE, true, L"New Corvel 3.6.0 available!",
         0},
    };
    uint32_t source = zem::LogManager_Impl::instance().registerSource(L"Corvel");
    for (const ResultCase& c : cases) {
        LoopbackServer server(LoopbackServer::ANSWER, c.reply);
        point(server);
        // Made anew for each case and before run(), so the count holds no lines from an earlier
        // case.
        zemtest::LogCapture log(source);
        checker->run(true);
        ASSERT_TRUE(checker->getDialog());
        // Read before any message is pumped, while the window still has to show the running check
        // even if the server has already answered.
        EXPECT_EQ(UpdateCheckerDialog::PAGE_CHECKING, checker->getDialog()->getPage()) << c.name;
        EXPECT_TRUE(showsChecking()) << c.name;
        ASSERT_TRUE(awaitResult()) << c.name;
        // The status entry is done: it goes at the strip's next step.
        ASSERT_TRUE(uitest::pumpUntil([&] { return status->getQueueSize() == 0; }, 5000)) << c.name;
        EXPECT_TRUE(endsAs(c, *checker, statusText(), log.lines().size()));
        checker->getDialog()->close(corvel::afWindow::RESULT_CANCEL);
        // The dialog is gone only after messages have been pumped. Without this wait the next case
        // could meet the old window and its old page.
        ASSERT_TRUE(uitest::pumpUntil([&] { return checker->getDialog() == nullptr; })) << c.name;
    }
}

TEST_F(UpdateCheckerTest, AWindowOpenedDuringACheckWaitsForThatCheck) {
    LoopbackServer server(LoopbackServer::ANSWER, httpAnswer("HTTP/1.0 200 OK", "{}"));
    point(server);
    // Starts a check without a window; the run(true) below then only adds the window to it.
    checker->run(false);
    EXPECT_TRUE(checker->isRunning());
    checker->run(true);
    EXPECT_EQ(UpdateCheckerDialog::PAGE_CHECKING, checker->getDialog()->getPage());
    ASSERT_TRUE(awaitResult());
    // The one server serves one connection: a second check would have ended in an error.
    EXPECT_EQ(UpdateCheckerDialog::PAGE_UP_TO_DATE, checker->getDialog()->getPage());
    EXPECT_NE(std::string::npos, server.request().find("POST /corvel/version/check"));
}

TEST_F(UpdateCheckerTest, OnceAnUpdateIsKnownNoCheckStartsAndTheWindowOpensOnIt) {
    {
        // The inner scope ends this server before the second run().
        LoopbackServer server(LoopbackServer::ANSWER, httpAnswer("HTTP/1.0 200 OK", UPDATE));
        point(server);
        checker->run(false);
        ASSERT_TRUE(awaitResult());
    }
    ASSERT_NE(nullptr, checker->getKnownUpdate());
    EXPECT_EQ(nullptr, checker->getDialog());
    // Nothing answers on this port, so a check started by mistake could not lead to the page
    // expected below.
    checker->setServer(L"127.0.0.1", zemtest::deadLoopbackPort());
    checker->run(true);
    EXPECT_FALSE(checker->isRunning());
    ASSERT_NE(nullptr, checker->getDialog());
    EXPECT_EQ(UpdateCheckerDialog::PAGE_AVAILABLE, checker->getDialog()->getPage());
    // The address is the url_download value of UPDATE, so the window was filled from the kept
    // update.
    EXPECT_EQ(L"http://127.0.0.1/get", checker->getDialog()->getDownloadUrl());
}

TEST_F(UpdateCheckerTest, AResultAfterTheWindowClosedOnlyReachesTheStatusStrip) {
    LoopbackServer server(LoopbackServer::ANSWER, httpAnswer("HTTP/1.0 200 OK", UPDATE));
    point(server);
    checker->run(true);
    // Closes the window before any message is pumped for the result, so the check outlives its
    // dialog.
    checker->getDialog()->close(corvel::afWindow::RESULT_CANCEL);
    ASSERT_TRUE(uitest::pumpUntil([&] { return checker->getDialog() == nullptr; }));
    ASSERT_TRUE(awaitResult());
    EXPECT_EQ(nullptr, checker->getDialog());
    ASSERT_TRUE(uitest::pumpUntil([&] { return status->getQueueSize() == 0; }, 5000));
    EXPECT_EQ(L"New Corvel 3.6.0 available!", statusText());
}

TEST_F(UpdateCheckerTest, GoingAwayDuringACheckNeverWaitsForASilentServer) {
    LoopbackServer silent(LoopbackServer::SILENT, "");
    point(silent);
    checker->run(false);
    // Makes sure that the request is under way. Otherwise the checker might be destroyed before it
    // has anything to wait for.
    ASSERT_TRUE(silent.waitForRequest(10000));
    DWORD start = GetTickCount();
    checker.reset();
    // The session's own time-out is 20 s; the exit must not take it.
    EXPECT_LT(GetTickCount() - start, 5000u);
    // The status entry went with the checker.
    EXPECT_TRUE(uitest::pumpUntil([&] { return status->getQueueSize() == 0; }, 5000));
}

// Caught: the status strip kept the gone checker as its default click, and a click on the
// notice read freed memory. The checker lives in a buffer overwritten once it is destroyed,
// so a stale call reads the canary's pointers and faults.
TEST_F(UpdateCheckerTest, TheNoticeOutlivingTheCheckerNoLongerCallsIt) {
    // Leaves the canary as the only checker tied to the strip.
    checker.reset();
    LoopbackServer server(LoopbackServer::ANSWER, httpAnswer("HTTP/1.0 200 OK", UPDATE));
    alignas(UpdateChecker) unsigned char storage[sizeof(UpdateChecker)];
    auto* canary = new (storage) UpdateChecker(status, &host);
    canary->setServer(L"127.0.0.1", server.port());
    canary->run(false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !canary->isRunning(); }, 15000));
    ASSERT_TRUE(uitest::pumpUntil([&] { return status->getQueueSize() == 0; }, 5000));
    corvel::ViewVirtualButton* message = status->getMessageButton();
    // Shows that the notice was clickable while its checker lived, which gives the opposite check
    // after the destructor its meaning.
    ASSERT_TRUE(message->isClickable());
    // Placement new needs an explicit destructor call; the array keeps the memory, so it can be
    // overwritten afterwards.
    canary->~UpdateChecker();
    std::memset(storage, 0xA5, sizeof(storage));
    EXPECT_FALSE(message->isClickable());
    MSG raw{};
    raw.hwnd = host.getHandle();
    raw.message = WM_LBUTTONDOWN;
    corvel::afEvent press(raw, 1);
    // Press and release go straight to the button, since a click takes both.
    message->onMouseDown(&press);
    raw.message = WM_LBUTTONUP;
    corvel::afEvent click(raw, 1);
    message->onMouseUp(&click);
}
