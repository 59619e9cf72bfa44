/*
 * Checks how messages posted to listeners travel through a window's message queue and arrive on
 * the main thread. A test calls init with the window, posts through a listener, then pumps the
 * window until the registry's window procedure has called onMessage. Pending messages are tracked
 * by a count on the listener's instance and by payload records in the registry, and both must
 * return to zero after delivery. The tests also cover what happens when a listener or the registry
 * goes away while messages are still queued.
 */
#include "support/TestWindow.h"
#include "zem/base/Exception.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Copies the three payload words during the call, so the tests never depend on how long the
// payload itself lives. A null payload is stored as an empty entry and keeps its place in the
// order.
class Recorder : public zem::MessageListener {
public:
    std::vector<std::vector<uintptr_t>> received; // empty entry: no payload
    void onMessage(const zem::MessagePayload* payload) override {
        if (!payload) {
            received.push_back({});
            return;
        }
        received.push_back({payload->words[0], payload->words[1], payload->words[2]});
    }
};

class MessageRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        ASSERT_EQ(registry.get(), zem::MessageRegistry::instance());
    }
    void TearDown() override {
        // Some tests never call init and others shut the registry down or free it themselves,
        // hence both conditions.
        if (registry && registry->isActive())
            registry->shutdown();
        registry.reset();
    }

    // Members are destroyed in reverse order, so the window outlives the registry that is attached
    // to it.
    zemtest::TestWindow window;
    std::unique_ptr<zem::MessageRegistry> registry;
};

TEST_F(MessageRegistryTest, PostBeforeInitFailsAndCountsNothing) {
    Recorder listener;
    zem::MessagePayload p{{1, 2, 3}};
    // A refused post must leave neither a pending count nor a payload record behind, since no
    // message will arrive to release them.
    EXPECT_FALSE(listener.post(&p));
    EXPECT_EQ(0, listener.instance()->count.value());
    EXPECT_EQ(0u, registry->payloadRecordsInUse());
}

TEST_F(MessageRegistryTest, DeliversPayloadsInOrderAndNullWithout) {
    registry->init(window.handle());
    Recorder listener;
    zem::MessagePayload a{{1, 2, 3}}, b{{4, 5, 6}};
    ASSERT_TRUE(listener.post(&a));
    ASSERT_TRUE(listener.post(nullptr));
    ASSERT_TRUE(listener.post(&b));
    ASSERT_TRUE(window.pumpUntil([&] { return listener.received.size() == 3; }));
    EXPECT_EQ((std::vector<uintptr_t>{1, 2, 3}), listener.received[0]);
    EXPECT_TRUE(listener.received[1].empty());
    EXPECT_EQ((std::vector<uintptr_t>{4, 5, 6}), listener.received[2]);
    EXPECT_EQ(0, listener.instance()->count.value());
    EXPECT_EQ(0u, registry->payloadRecordsInUse());
}

TEST_F(MessageRegistryTest, ListenerGoneWithMessagesQueued) {
    registry->init(window.handle());
    // Counted before the listener exists, so the checks hold whatever other instances the registry
    // already has.
    size_t before = registry->listenerInstanceCount();
    auto listener = std::make_unique<Recorder>();
    zem::MessagePayload p{{7, 8, 9}};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(listener->post(&p));
    // Each post takes its own record, even though all three pass the same payload object.
    EXPECT_EQ(3u, registry->payloadRecordsInUse());
    listener.reset();
    // The instance stays until the last of its messages has arrived.
    EXPECT_EQ(before + 1, registry->listenerInstanceCount());
    ASSERT_TRUE(window.pumpUntil([&] { return registry->listenerInstanceCount() == before; }));
    EXPECT_EQ(0u, registry->payloadRecordsInUse());
}

TEST_F(MessageRegistryTest, SecondInitIsAnAssertion) {
    registry->init(window.handle());
    EXPECT_THROW(registry->init(window.handle()), zem::AssertionViolationException);
}

TEST_F(MessageRegistryTest, OtherMessagesReachThePreviousProcedure) {
    registry->init(window.handle());
    // Setting and reading the title both go through the window procedure as messages the registry
    // does not own, so the text comes back only if they are handed on.
    SetWindowTextW(window.handle(), L"renamed");
    wchar_t title[32] = {};
    GetWindowTextW(window.handle(), title, 32);
    EXPECT_STREQ(L"renamed", title);
}

// The procedure below the one a test sets over the registry's.
WNDPROC g_below = nullptr;

LRESULT CALLBACK passOn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The value from GetWindowLongPtrW may be a handle rather than a plain function address, so it
    // must be called through CallWindowProcW.
    return CallWindowProcW(g_below, hwnd, msg, wParam, lParam);
}

// A procedure set over the registry's still passes the window's messages on to it; once the
// registry is gone they must reach the default procedure, not the freed registry.
TEST_F(MessageRegistryTest, AProcedureSetOverItsOwnNoLongerFindsARegistryThatIsGone) {
    registry->init(window.handle());
    // Must be stored before passOn is installed, because passOn uses it for the first message it
    // receives.
    g_below = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window.handle(), GWLP_WNDPROC));
    SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&passOn));
    Recorder listener;
    zem::MessagePayload p{{1, 2, 3}};
    ASSERT_TRUE(listener.post(&p));
    ASSERT_TRUE(window.pumpUntil([&] { return listener.received.size() == 1; }));
    // From here g_below still names the registry's procedure, so the title calls below run through
    // it after the registry has been freed.
    registry->shutdown();
    registry.reset();
    EXPECT_EQ(nullptr, GetPropW(window.handle(), L"ZemMessageRegistry"));
    SetWindowTextW(window.handle(), L"still answers");
    wchar_t title[32] = {};
    GetWindowTextW(window.handle(), title, 32);
    EXPECT_STREQ(L"still answers", title);
    SetWindowLongPtrW(window.handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_below));
}

TEST_F(MessageRegistryTest, WorkersPostToTheMainThread) {
    registry->init(window.handle());
    // Workers only call post; both fields are written in onMessage, which the test expects on the
    // main thread, so they need no lock. Once onMainThread turns false it stays false.
    struct Counter : zem::MessageListener {
        int delivered = 0;
        bool onMainThread = true;
        void onMessage(const zem::MessagePayload*) override {
            ++delivered;
            onMainThread = onMainThread && zem::is_main_thread();
        }
    } counter;
    std::vector<std::unique_ptr<zem::Thread>> workers;
    for (int t = 0; t < 4; ++t) {
        workers.push_back(std::make_unique<zem::Thread>());
        workers.back()->start(
            [](void* p) {
                zem::MessagePayload payload{{1, 0, 0}};
                // One limit of ten seconds covers all 100 posts of a worker. If it runs out, posts
                // are lost, the total stays below 4 * 100 = 400 and the wait below fails.
                DWORD deadline = GetTickCount() + 10000;
                for (int i = 0; i < 100; ++i) {
                    // A full queue: try again, but not for ever.
                    while (!static_cast<Counter*>(p)->post(&payload) && GetTickCount() < deadline)
                        Sleep(1);
                }
            },
            &counter);
    }
    for (auto& w : workers)
        w->join();
    ASSERT_TRUE(window.pumpUntil([&] { return counter.delivered == 400; }));
    EXPECT_TRUE(counter.onMainThread);
}

TEST_F(MessageRegistryTest, ShutdownDropsEverythingSafely) {
    registry->init(window.handle());
    Recorder kept;
    auto removedLater = std::make_unique<Recorder>();
    zem::MessagePayload p{{1, 1, 1}};
    // Left in the queue on purpose: it is still waiting when the registry shuts down, and must
    // never reach kept.
    ASSERT_TRUE(kept.post(&p));
    registry->shutdown();
    EXPECT_FALSE(kept.post(&p));
    removedLater.reset(); // removal after shutdown must not touch the freed instance
    window.drain();       // the queued message now reaches the previous procedure untouched
    EXPECT_TRUE(kept.received.empty());
    Recorder late; // a listener made after shutdown has no instance
    EXPECT_EQ(nullptr, late.instance());
    EXPECT_FALSE(late.post(nullptr));
}

TEST_F(MessageRegistryTest, ListenersAreMainThreadOnly) {
    registry->init(window.handle());
    std::wstring message;
    zem::Thread worker;
    worker.start(
        [](void* out) {
            try {
                // The listener is null, so the expected message shows that the thread is checked
                // first. The text is copied out for the main thread, which reads it only after
                // join.
                zem::MessageRegistry::instance()->addListener(nullptr);
            } catch (zem::IllegalStateException& e) {
                *static_cast<std::wstring*>(out) = e.message();
            }
        },
        &message);
    worker.join();
    EXPECT_EQ(L"Not a main thread.", message);
}

} // namespace
