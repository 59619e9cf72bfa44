#include "zem/thread/Semaphore.h"
#include "support/WaitUntil.h"
#include "zem/base/Exception.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

// A try that times out as a release hands it the mutex, and finds that a thread which came
// after the release took it, ends as tried: it does not wait for that thread's release.
// The parser's workers try a document's lock so, and the main thread may take the lock and
// wait for a worker's answer.
TEST(SemaphoreTest, ATimedTryEndsWhileTheMutexIsHeld) {
    constexpr int TRIERS = 3;
    constexpr int ROUNDS = 1000;
    struct Shared;
    struct Trier {
        Shared* shared = nullptr;
        zem::Semaphore go{0, 1};
        volatile LONG given = 0; // tries asked for (the test's thread only)
        volatile LONG ended = 0;
    };
    struct Shared {
        zem::LegacyMutex mutex;
        HANDLE ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        volatile LONG stop = 0;
        Trier triers[TRIERS];
        ~Shared() { CloseHandle(ended); }
    };
    // A trier stuck for good must not find its state freed: on a failure it is left behind.
    std::unique_ptr<Shared> held(new Shared());
    Shared& shared = *held;
    std::vector<std::unique_ptr<zem::Thread>> threads;
    for (Trier& trier : shared.triers) {
        trier.shared = &shared;
        threads.emplace_back(new zem::Thread());
        threads.back()->start(
            [](void* data) {
                Trier& t = *static_cast<Trier*>(data);
                while (!t.shared->stop) {
                    if (t.go.wait(10000) != zem::WAIT_OK || t.shared->stop)
                        continue;
                    if (t.shared->mutex.tryLock(1) == zem::WAIT_OK)
                        t.shared->mutex.unlock();
                    InterlockedIncrement(&t.ended);
                    SetEvent(t.shared->ended);
                }
            },
            &trier);
    }
    const auto waitFor = [&](const std::function<bool()>& done) {
        return zemtest::waitUntil(done, 10000, [&](DWORD left) { WaitForSingleObject(shared.ended, left); });
    };
    // Each round starts the triers' tries together while the mutex is held here, and as the
    // first of them times out, lets the mutex go and takes it again at once: the release
    // meets the others' time-outs. Then every try must end while the mutex stays held here.
    bool failed = false;
    shared.mutex.lock();
    for (int round = 0; round < ROUNDS && !failed; ++round) {
        LONG endedBefore = 0;
        for (Trier& trier : shared.triers) {
            endedBefore += trier.ended;
            ++trier.given;
            trier.go.release();
        }
        const bool oneEnded = waitFor([&] {
            LONG ended = 0;
            for (const Trier& trier : shared.triers)
                ended += trier.ended;
            return ended > endedBefore;
        });
        shared.mutex.unlock();
        shared.mutex.lock();
        int stuck = -1;
        const bool allEnded = waitFor([&] {
            for (int i = 0; i < TRIERS; ++i) {
                if (shared.triers[i].ended != shared.triers[i].given) {
                    stuck = i;
                    return false;
                }
            }
            return true;
        });
        failed = !oneEnded || !allEnded;
        EXPECT_TRUE(oneEnded) << "round " << round << ": no try of 1 ms ended within 10 s";
        EXPECT_TRUE(allEnded) << "round " << round << ": trier " << stuck
                              << " was still in a try of 1 ms after 10 s of the mutex held here";
    }
    shared.mutex.unlock();
    InterlockedExchange(&shared.stop, 1);
    for (Trier& trier : shared.triers)
        ReleaseSemaphore(trier.go.handle(), 1, nullptr); // one not taken yet keeps its count
    if (failed) {
        // Let go above, a stuck trier may still be on its way out.
        for (auto& thread : threads)
            thread.release();
        held.release();
        return;
    }
    for (auto& thread : threads)
        thread->join();
    EXPECT_EQ(zem::WAIT_OK, shared.mutex.tryLock(0)) << "left free";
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
