#include "zem/base/Exception.h"
#include "zem/thread/Semaphore.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

TEST(SemaphoreTest, ResultCodesWithoutWaiting) {
    zem::Semaphore empty(0, 2);
    EXPECT_EQ(1, empty.tryWait());
    EXPECT_EQ(2, empty.wait(0));
    empty.release();
    EXPECT_EQ(0, empty.tryWait());
    empty.release();
    EXPECT_EQ(0, empty.wait(10000));
}

TEST(SemaphoreTest, ReleaseBeyondMaximumIsAnAssertion) {
    zem::LegacyMutex mutex;
    mutex.lock();
    mutex.unlock();
    EXPECT_THROW(mutex.unlock(), zem::AssertionViolationException);
}

TEST(SemaphoreTest, LegacyMutexHasNoOwner) {
    zem::LegacyMutex mutex;
    mutex.lock();
    EXPECT_EQ(zem::WAIT_TIMED_OUT, mutex.tryLock(0));
    zem::Thread other;
    other.start([](void* m) { static_cast<zem::LegacyMutex*>(m)->unlock(); }, &mutex);
    other.join();
    EXPECT_EQ(zem::WAIT_OK, mutex.tryLock(1000));
    mutex.unlock();
}

// The mutex answers every generated run of takes, tries and releases on one thread as a
// plain semaphore of one does.
TEST(SemaphoreTest, LegacyMutexAnswersAsASemaphoreOfOne) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        zem::LegacyMutex mutex;
        zem::Semaphore plain(1, 1);
        bool held = false;
        for (int step = 0; step < 40; ++step) {
            switch (next(4)) {
            case 0:
                if (!held) {
                    mutex.lock();
                    ASSERT_EQ(zem::WAIT_OK, plain.wait(-1));
                    held = true;
                }
                break;
            case 1: {
                const int timeout = static_cast<int>(next(2)); // 0 or 1 ms
                const int result = mutex.tryLock(timeout);
                ASSERT_EQ(plain.wait(timeout), result);
                held = held || result == zem::WAIT_OK;
                break;
            }
            default:
                if (held) {
                    mutex.unlock();
                    plain.release();
                    held = false;
                } else {
                    EXPECT_THROW(mutex.unlock(), zem::AssertionViolationException);
                    EXPECT_THROW(plain.release(), zem::AssertionViolationException);
                }
            }
        }
        if (held)
            mutex.unlock();
    }
}

// Threads that take the mutex, or try it for a moment, never find another inside, and a
// release hands it to a thread that waits for it.
TEST(SemaphoreTest, LegacyMutexExcludesUnderContention) {
    struct Shared {
        zem::LegacyMutex mutex;
        volatile LONG inside = 0;
        volatile LONG overlaps = 0;
        volatile LONG taken = 0;
        int64_t counter = 0; // changed only inside
        zem::Semaphore finished{0, 16};
    };
    // A thread stuck for good must not find its state freed: on a time-out it is left behind.
    std::unique_ptr<Shared> held(new Shared());
    Shared& shared = *held;
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 3000;
    auto work = [](void* data) {
        Shared& s = *static_cast<Shared*>(data);
        const DWORD self = GetCurrentThreadId();
        for (int i = 0; i < ROUNDS; ++i) {
            const int pick = static_cast<int>((self + i) % 3);
            if (pick == 0)
                s.mutex.lock();
            else if (s.mutex.tryLock(pick == 1 ? 0 : 1) != zem::WAIT_OK)
                continue;
            if (InterlockedIncrement(&s.inside) != 1)
                InterlockedIncrement(&s.overlaps);
            ++s.counter;
            InterlockedDecrement(&s.inside);
            InterlockedIncrement(&s.taken);
            s.mutex.unlock();
        }
        s.finished.release();
    };
    std::vector<std::unique_ptr<zem::Thread>> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back(new zem::Thread());
        threads.back()->start(work, &shared);
    }
    for (int i = 0; i < THREADS; ++i) {
        if (shared.finished.wait(30000) != zem::WAIT_OK) {
            for (auto& thread : threads)
                thread.release();
            held.release();
            FAIL() << "a thread never finished its rounds";
        }
    }
    for (auto& thread : threads)
        thread->join();
    EXPECT_EQ(0, shared.overlaps);
    EXPECT_EQ(shared.taken, shared.counter);
    EXPECT_GE(shared.taken, THREADS * ROUNDS / 3);
    EXPECT_EQ(zem::WAIT_OK, shared.mutex.tryLock(0)) << "left free";

    // Held here; a thread waiting without time-out gets it when it is released here.
    struct Handover {
        zem::LegacyMutex* mutex;
        zem::Semaphore waiting{0, 1};
        zem::Semaphore taken{0, 1};
        volatile LONG got = 0;
    };
    std::unique_ptr<Handover> handing(new Handover{&shared.mutex});
    Handover& handover = *handing;
    std::unique_ptr<zem::Thread> waiter(new zem::Thread());
    waiter->start(
        [](void* data) {
            Handover& h = *static_cast<Handover*>(data);
            h.waiting.release();
            h.mutex->lock();
            InterlockedExchange(&h.got, 1);
            h.taken.release();
        },
        &handover);
    const auto abandon = [&] {
        waiter.release();
        handing.release();
        held.release();
    };
    if (handover.waiting.wait(10000) != zem::WAIT_OK) {
        abandon();
        FAIL() << "the waiter never started";
    }
    EXPECT_EQ(0, handover.got);
    shared.mutex.unlock();
    if (handover.taken.wait(10000) != zem::WAIT_OK) {
        abandon();
        FAIL() << "the release did not hand the mutex to the waiter";
    }
    waiter->join();
    EXPECT_EQ(1, handover.got);
    EXPECT_EQ(zem::WAIT_TIMED_OUT, shared.mutex.tryLock(0)) << "the waiter holds it";
    shared.mutex.unlock();
}

TEST(SemaphoreTest, WaitForAnyReportsTheSignalledHandle) {
    zem::Semaphore a(0, 1), b(1, 1);
    HANDLE handles[] = {a.handle(), b.handle()};
    int index = 99;
    EXPECT_EQ(0, zem::waitForAny(handles, 2, index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, zem::waitForAny(handles, 0, index));
    EXPECT_EQ(-1, index);
}

} // namespace
