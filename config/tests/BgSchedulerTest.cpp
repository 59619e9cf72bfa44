/*
 * Runs the background scheduler with scripted jobs and a client that records its callbacks as text
 * lines, which the tests then compare in order. Worker threads call the client's processJob, while
 * finished notices and job messages reach it through the test window's message queue, so they
 * arrive only when a test dispatches messages. The scheduler reads a fake clock that stands still
 * until a test moves it, which makes the ends of time slices predictable. Several tests queue work
 * before there is a worker, so that the order seen does not depend on thread timing.
 */
#include "corvel/config/BgScheduler.h"

#include "corvel/config/BgClient.h"
#include "support/TestWindow.h"
#include "zem/base/Exception.h"
#include "zem/thread/CriticalSection.h"
#include "zem/thread/MessageRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fake clock. It is atomic because a test moves it while workers are running, and SetUp sets
// it back since it outlives each test.
std::atomic<uint32_t> g_tick{1000};
uint32_t testTick() {
    return g_tick.load();
}

// How a test job behaves in each step.
struct TestJob : corvel::BgJob {
    TestJob(corvel::BgClient* client, const wchar_t* name, int doneAfter = 1)
        : corvel::BgJob(client), name(name), doneAfter(doneAfter) {}
    // The flag belongs to the test and must outlive the job, which may be deleted as late as the
    // delivery of its last message.
    ~TestJob() override {
        if (deleted)
            *deleted = true;
    }
    std::wstring name;
    int doneAfter; // steps until done; 0 never
    bool throwOnFirst = false;
    bool exitOnFirst = false;        // the worker thread dies in the step, as if killed
    int messagesOnFirst = 0;         // postJobMessage calls in the first step
    HANDLE firstStepBegun = nullptr; // set when the first step starts, which then waits
    HANDLE holdFirstStep = nullptr;  // (at most 10 s) for this one
    // Set only after the wait on holdFirstStep, so it stays false for a job that has no such
    // event.
    std::atomic<bool> firstStepEnded{false};
    std::atomic<int> steps{0};
    bool* deleted = nullptr;
};

// Records the calls it gets as "slot:job[:data]" lines.
class RecordingClient : public corvel::BgClient {
public:
    // Returns a copy made under the lock, so callers can walk the list while workers go on adding
    // to it.
    std::vector<std::wstring> events() {
        zem::CriticalSectionLock guard(m_lock);
        return m_events;
    }
    bool has(const std::wstring& event) {
        for (const std::wstring& e : events())
            if (e == event)
                return true;
        return false;
    }
    std::vector<std::wstring> eventsStartingWith(const std::wstring& prefix) {
        std::vector<std::wstring> out;
        for (const std::wstring& e : events())
            if (e.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e);
        return out;
    }

    std::atomic<int> contextsMade{0};
    std::atomic<int> contextsDestroyed{0};
    // Starts at a value no thread priority has, so a test cannot take it for one read in a step.
    std::atomic<int> lastPriority{99};
    // Off by default, so the event lists of most tests need not account for a worker letting go of
    // a job.
    std::atomic<bool> recordDetached{false};

    // The same address serves all workers. It only has to be recognisable when it comes back to
    // destroyWorkerContext, which counts no other pointer.
    void* createWorkerContext(corvel::BgWorker*) override {
        ++contextsMade;
        return &m_context;
    }
    void destroyWorkerContext(corvel::BgWorker*, void* context) override {
        if (context == &m_context)
            ++contextsDestroyed;
    }
    void processJob(corvel::BgWorker* worker, corvel::BgJob* job) override {
        TestJob* t = static_cast<TestJob*>(job);
        // Raised before the step can wait, throw or end its thread. A count above 0 therefore says
        // that the first step has begun, not that it has ended.
        int step = ++t->steps;
        lastPriority = worker->priority();
        if (step == 1) {
            record(L"step", job);
            // A job with holdFirstStep needs firstStepBegun as well, because the event is set here
            // without a check. The wait is bounded so that a failed test cannot block the worker
            // for ever.
            if (t->holdFirstStep) {
                SetEvent(t->firstStepBegun);
                WaitForSingleObject(t->holdFirstStep, 10000);
                t->firstStepEnded = true;
            }
            // The data counts from 1 because record leaves out null data: two messages give
            // "message:y:1" and "message:y:2".
            for (int i = 0; i < t->messagesOnFirst; ++i)
                worker->scheduler()->postJobMessage(job, worker,
                                                    reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)));
            if (t->throwOnFirst)
                throw zem::RuntimeException(L"step failed");
            // Ends the worker thread on the spot. Nothing after it runs, so the job is never set
            // done and the scheduler gets no return from this call.
            if (t->exitOnFirst)
                ExitThread(0);
        }
        // With doneAfter 2 the first step leaves the job unfinished and the second sets it done.
        // With 0 it runs until it is cancelled, dequeued or fails.
        if (t->doneAfter != 0 && step >= t->doneAfter)
            job->setDone();
    }
    void onJobAttached(corvel::BgWorker*, corvel::BgJob* job) override { record(L"attached", job); }
    void onJobDetached(corvel::BgWorker*, corvel::BgJob* job) override {
        if (recordDetached)
            record(L"detached", job);
    }
    void onJobDequeued(corvel::BgWorker*, corvel::BgJob* job) override { record(L"dequeued", job); }
    void onJobQueued(corvel::BgWorker*, corvel::BgJob* job) override { record(L"queued", job); }
    void onJobFinished(corvel::BgScheduler*, corvel::BgJob* job) override { record(L"finished", job); }
    void onJobMessage(corvel::BgScheduler*, corvel::BgJob* job, void* data) override { record(L"message", job, data); }
    void onJobMessageDropped(corvel::BgScheduler*, corvel::BgJob* job, void* data) override {
        record(L"dropped", job, data);
    }
    void onJobData(corvel::BgScheduler*, corvel::BgJob* job, void* data) override { record(L"data", job, data); }
    void onJobDataDiscarded(corvel::BgScheduler*, corvel::BgJob* job, void* data) override {
        record(L"discarded", job, data);
    }

private:
    // Builds a line such as "data:x:7", or "step:x" when data is null. The job must be a TestJob.
    // The line is put together before the lock is taken, so the lock covers just the append.
    void record(const wchar_t* slot, corvel::BgJob* job, void* data = nullptr) {
        std::wstring line = std::wstring(slot) + L":" + static_cast<TestJob*>(job)->name;
        if (data)
            line += L":" + std::to_wstring(reinterpret_cast<uintptr_t>(data));
        zem::CriticalSectionLock guard(m_lock);
        m_events.push_back(line);
    }

    int m_context = 0;
    zem::CriticalSection m_lock;
    std::vector<std::wstring> m_events; // guarded by m_lock
};

// Swallows the exception after counting it, so a test can tell that a failure in a worker was
// reported exactly once.
class CountingHandler : public zem::ThreadErrorHandler {
public:
    std::atomic<int> reports{0};
    void reportException(zem::Exception&) override { ++reports; }
};

// Schedules data for a job from a thread of its own.
struct ScheduleRequest {
    // Passed to the thread by address, so it must stay alive until that thread has ended.
    corvel::BgScheduler* scheduler;
    corvel::BgJob* job;
    static DWORD WINAPI run(void* self) {
        auto* request = static_cast<ScheduleRequest*>(self);
        request->scheduler->scheduleJob(request->job, reinterpret_cast<void*>(2));
        return 0;
    }
};

class BgSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        registry->init(window.handle());
        g_tick = 1000;
        scheduler = std::make_unique<corvel::BgScheduler>(L"test");
        scheduler->setTickSource(&testTick);
    }
    void TearDown() override {
        // The scheduler goes first, so that no worker posts any more. Messages still in the queue
        // are then drained while the registry can handle them, and only after that is the registry
        // shut down.
        scheduler.reset();
        window.drain();
        registry->shutdown();
        registry.reset();
    }

    // The fixture owns the job and the scheduler gets a plain pointer, so the job stays readable
    // after it finishes or is cancelled. The priority is set after attaching, which is why tests
    // that depend on it queue the job afterwards.
    TestJob* make(const wchar_t* name, int doneAfter = 1, int32_t priority = 2) {
        jobs.push_back(std::make_unique<TestJob>(&client, name, doneAfter));
        scheduler->attachJob(jobs.back().get());
        scheduler->setJobPriority(jobs.back().get(), priority);
        return jobs.back().get();
    }
    // Dispatches window messages while it waits. Conditions on "finished" or "message" events need
    // this one; with waitFor they would time out.
    bool pumpUntil(const std::function<bool()>& done) { return window.pumpUntil(done, 10000); }
    // Waits for worker-side progress without dispatching messages.
    static bool waitFor(const std::function<bool()>& done) {
        return zemtest::waitUntil(done, 10000, [](DWORD) { Sleep(1); });
    }

    zemtest::TestWindow window;
    std::unique_ptr<zem::MessageRegistry> registry;
    RecordingClient client;
    std::vector<std::unique_ptr<TestJob>> jobs;
    std::unique_ptr<corvel::BgScheduler> scheduler; // declared last: stopped before the jobs go
};

TEST_F(BgSchedulerTest, LowerPriorityValuesRunFirstAndEqualOnesInQueueOrder) {
    TestJob* a = make(L"a", 1, 3);
    TestJob* b = make(L"b", 1, 3);
    TestJob* c = make(L"c", 1, 2);
    // Priorities set after attaching take effect when queueing repositions the jobs.
    scheduler->queueJob(a, true);
    scheduler->queueJob(b, true);
    scheduler->queueJob(c, true);
    // The first worker comes after all three jobs are queued, so the order comes from the queue
    // alone: c with priority 2 goes first, then a and b, both 3, in the order they were queued.
    scheduler->setWorkerCount(1);
    ASSERT_TRUE(pumpUntil([&] { return client.eventsStartingWith(L"finished").size() == 3; }));
    EXPECT_EQ((std::vector<std::wstring>{L"step:c", L"step:a", L"step:b"}), client.eventsStartingWith(L"step"));
    EXPECT_EQ((std::vector<std::wstring>{L"finished:c", L"finished:a", L"finished:b"}),
              client.eventsStartingWith(L"finished"));
    EXPECT_EQ(corvel::BgJob::STATE_IDLE, a->state());
    EXPECT_EQ(nullptr, a->currentWorker());
    EXPECT_EQ(0, a->messageCount());
}

// Also caught: across the wrap of the tick counter an unsigned comparison read the fresh
// deadline as long past, and the job was rotated at once.
TEST_F(BgSchedulerTest, AJobKeepsItsWorkerUntilItsSliceEndsWhileOthersWait) {
    // The clock starts 64 ticks before the 32-bit counter wraps, so a slice of 100 ticks ends at
    // 36 on the far side, a smaller number than the current time.
    g_tick = 0xFFFFFFC0u;
    scheduler->setWorkerCount(1);
    TestJob* x = make(L"x", 0);
    scheduler->queueJob(x, false);
    ASSERT_TRUE(waitFor([&] { return x->steps > 5; }));
    {
        // The worker is still stepping x, so its scheduling fields are read under the scheduler's
        // lock.
        zem::CriticalSectionLock guard(scheduler->getLock());
        EXPECT_EQ(0xFFFFFFC0u + 100u, x->deadline());
    }
    TestJob* y = make(L"y", 1);
    scheduler->queueJob(y, false);
    int before = x->steps;
    // The clock stands still, so x should keep the only worker however many steps it makes; 200
    // more give a wrong rotation plenty of chances to show.
    ASSERT_TRUE(waitFor([&] { return x->steps > before + 200; }));
    EXPECT_EQ(0, y->steps) << "rotated before the slice ended";
    // One tick past the deadline. x never sets itself done, so y can only finish if x now gives up
    // the worker.
    g_tick = 0xFFFFFFC0u + 101u;
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); }));
    // x gets the worker back once y is done.
    before = x->steps;
    ASSERT_TRUE(waitFor([&] { return x->steps > before; }));
    // x would run on for ever, so the test takes it away itself.
    scheduler->cancelJob(x);
}

TEST_F(BgSchedulerTest, SliceTimeLeftIsCarriedIntoTheNextSlice) {
    scheduler->setWorkerCount(1);
    TestJob* x = make(L"x", 0);
    g_tick = 5000;
    scheduler->queueJob(x, false);
    ASSERT_TRUE(waitFor([&] { return x->steps > 0; }));
    g_tick = 5040;
    int before = x->steps;
    // Two more steps, since the clock may have moved in the middle of one. Between the two counted
    // here the worker has passed through its loop at least once with the clock at 5040.
    ASSERT_TRUE(waitFor([&] { return x->steps > before + 1; }));
    scheduler->dequeueJob(x); // returns once the worker has let go
    {
        zem::CriticalSectionLock guard(scheduler->getLock());
        EXPECT_EQ(nullptr, x->currentWorker());
        // The slice began at 5000 and was due to end at 5100. Letting go at 5040 leaves 60 ticks
        // over.
        EXPECT_EQ(60u, x->carriedTime());
    }
    g_tick = 9000;
    scheduler->queueJob(x, false);
    before = x->steps;
    ASSERT_TRUE(waitFor([&] { return x->steps > before; }));
    {
        zem::CriticalSectionLock guard(scheduler->getLock());
        // The full slice of 100 and the 60 left over give a deadline of 9160. The carried time is
        // zero afterwards, so it cannot be added a second time.
        EXPECT_EQ(9000u + 100u + 60u, x->deadline());
        EXPECT_EQ(0u, x->carriedTime());
    }
    scheduler->cancelJob(x);
    EXPECT_TRUE(client.has(L"dequeued:x"));
}

TEST_F(BgSchedulerTest, PriorityZeroGetsALongerSlice) {
    scheduler->setWorkerCount(1);
    TestJob* x = make(L"x", 0, 0);
    scheduler->queueJob(x, false);
    ASSERT_TRUE(waitFor([&] { return x->steps > 0; }));
    {
        zem::CriticalSectionLock guard(scheduler->getLock());
        // The slice is 300 ticks here, against the 100 seen for the default priority 2.
        EXPECT_EQ(1000u + 300u, x->deadline());
    }
    scheduler->cancelJob(x);
}

TEST_F(BgSchedulerTest, CancelReturnsAfterTheWorkerLetGo) {
    scheduler->setWorkerCount(1);
    TestJob* x = make(L"x", 0);
    scheduler->queueJob(x, false);
    ASSERT_TRUE(waitFor([&] { return x->steps > 3; }));
    scheduler->cancelJob(x);
    EXPECT_EQ(nullptr, x->currentWorker());
    EXPECT_EQ(nullptr, x->scheduler());
    EXPECT_TRUE(x->isCancelRequested());
    // Read after cancelJob has returned, when no step of x may be running. y finishing later on
    // the same worker shows that the worker moved on, and the unchanged count shows that x got no
    // further step.
    int stopped = x->steps;
    // Requests for a job that left the scheduler are ignored.
    scheduler->queueJob(x, false);
    TestJob* y = make(L"y", 1);
    scheduler->queueJob(y, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); }));
    EXPECT_EQ(stopped, x->steps);
}

TEST_F(BgSchedulerTest, DataItemsReachTheClientAndRemoveDiscardsThem) {
    // Without workers the command lists wait, so what each call queues can be seen.
    TestJob* x = make(L"x", 1);
    scheduler->scheduleJob(x, reinterpret_cast<void*>(1));
    // The job is already queued by the first call, so this one takes it out and queues it again.
    // That puts a "dequeued" between the two data items in the list below.
    scheduler->scheduleJob(x, reinterpret_cast<void*>(2));
    EXPECT_EQ(corvel::BgJob::STATE_QUEUED, x->state());
    scheduler->removeJob(x);
    // With no worker to carry out the waiting commands, removeJob runs through them on this
    // thread: data is discarded instead of delivered, but the dequeue notice is still given, in
    // its original place.
    EXPECT_EQ((std::vector<std::wstring>{L"discarded:x:1", L"dequeued:x", L"discarded:x:2"}), client.events());
    scheduler->cancelJob(x);

    TestJob* y = make(L"y", 1);
    scheduler->scheduleJob(y, reinterpret_cast<void*>(3));
    scheduler->setWorkerCount(1);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); }));
    std::vector<std::wstring> all = client.events();
    ASSERT_EQ(7u, all.size());
    // The three events of x come first, so those of y start at index 3. x was cancelled before the
    // worker existed and adds nothing more.
    EXPECT_EQ((std::vector<std::wstring>{L"attached:y", L"data:y:3", L"step:y", L"finished:y"}),
              std::vector<std::wstring>(all.begin() + 3, all.end()));
}

// A held job: the main thread's data for it wakes no worker until the last hold goes, which
// wakes one; data from another thread wakes one at once.
TEST_F(BgSchedulerTest, DataForAHeldJobWakesAWorkerWhenTheLastHoldGoes) {
    scheduler->setWorkerCount(1);
    // Reads the debt under the scheduler's lock: true while data has come for a held job and no
    // worker has been woken for it.
    auto owed = [&](TestJob* job) {
        zem::CriticalSectionLock guard(scheduler->getLock());
        return job->wakeOwed();
    };
    // The worker runs a job first, and then sleeps with no wake-up left over.
    TestJob* w = make(L"w", 1);
    scheduler->scheduleJob(w, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:w"); }));
    TestJob* x = make(L"x", 1);
    // Holds are counted. After two of them the first release must leave the debt standing, and the
    // second one pays it.
    scheduler->holdWake(x);
    scheduler->holdWake(x);
    scheduler->scheduleJob(x, reinterpret_cast<void*>(1));
    EXPECT_TRUE(owed(x));
    scheduler->releaseWake(x);
    EXPECT_TRUE(owed(x)) << "one hold is left";
    scheduler->releaseWake(x);
    EXPECT_FALSE(owed(x));
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:x"); }));
    // One release too many leaves no debt: the next hold holds.
    scheduler->releaseWake(x);
    scheduler->holdWake(x);
    scheduler->scheduleJob(x, reinterpret_cast<void*>(3));
    EXPECT_TRUE(owed(x));
    scheduler->releaseWake(x);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"data:x:3"); }));

    TestJob* y = make(L"y", 1);
    scheduler->holdWake(y);
    // The same call from a thread other than the main one, which a hold does not delay.
    ScheduleRequest request{scheduler.get(), y};
    HANDLE thread = CreateThread(nullptr, 0, &ScheduleRequest::run, &request, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    // The thread must have ended before the debt is checked, and before request goes out of scope.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_FALSE(owed(y));
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); })) << "held, yet data from a worker's thread";
    // The hold is given back only now, so y finished while it was still in place.
    scheduler->releaseWake(y);
}

// Data for a job, by where the job stands when it comes: the client hears what the job
// goes through in order, and a job a worker holds leaves it and starts a new slice.
// Caught: data for a job in the middle of a step waited for the step to end, and the
// editor, ending an edit with the document locked, waited for a parse step that waited
// for that lock. Caught later: without the wait, the job was turned idle and queued again
// under one lock, so its client heard "dequeued" for a job that never left its worker and
// the job went on in its old slice.
TEST_F(BgSchedulerTest, DataForAJobReachesItsClientInTheOrderTheJobGoesThrough) {
    enum Where { IDLE, QUEUED_WAITING, HELD_IN_A_STEP };
    struct Case {
        const char* name;
        Where where;
        std::vector<std::wstring> events;
    };
    // Each job takes two steps, but only the first is recorded, hence a single "step:x" per row.
    // In the last row the job is detached and attached again between its steps: the worker lets go
    // of it after the data came, and the second step belongs to a new slice.
    const Case cases[] = {
        {"attached, never queued", IDLE, {L"attached:x", L"data:x:7", L"step:x", L"detached:x", L"finished:x"}},
        {"queued, no worker yet",
         QUEUED_WAITING,
         {L"attached:x", L"queued:x", L"dequeued:x", L"data:x:7", L"step:x", L"detached:x", L"finished:x"}},
        {"held by a worker in its step",
         HELD_IN_A_STEP,
         {L"attached:x", L"queued:x", L"step:x", L"dequeued:x", L"data:x:7", L"detached:x", L"attached:x",
          L"detached:x", L"finished:x"}},
    };
    client.recordDetached = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No scheduler still knows these jobs: the first round finds the list empty, and later
        // rounds destroyed theirs at the end of the loop.
        jobs.clear();
        scheduler = std::make_unique<corvel::BgScheduler>(L"test");
        scheduler->setTickSource(&testTick);
        // The client is shared by all rounds, so this marks where the events of the present one
        // begin.
        size_t before = client.events().size();
        TestJob* x = make(L"x", 2);
        x->firstStepBegun = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Created already signalled unless the job is to be held, so in the other two cases the
        // first step passes its wait at once. Both events are manual-reset and stay set.
        x->holdFirstStep = CreateEventW(nullptr, TRUE, c.where == HELD_IN_A_STEP ? FALSE : TRUE, nullptr);
        if (c.where == HELD_IN_A_STEP) {
            scheduler->setWorkerCount(1);
            scheduler->queueJob(x, false);
            // Makes sure the worker is inside the step before the data is scheduled; otherwise the
            // job might still be waiting in the queue.
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(x->firstStepBegun, 10000));
        } else if (c.where == QUEUED_WAITING) {
            scheduler->queueJob(x, false);
        }
        scheduler->scheduleJob(x, reinterpret_cast<void*>(7));
        // The step is released only on the next line. A call that waited for it would come back
        // after the step's 10-second timeout, with this flag set.
        EXPECT_FALSE(x->firstStepEnded) << "the call waited for the step";
        SetEvent(x->holdFirstStep);
        // Brings the first worker for the two cases that had none; for the held job the count is
        // already 1.
        scheduler->setWorkerCount(1);
        ASSERT_TRUE(pumpUntil([&] {
            std::vector<std::wstring> all = client.events();
            return std::count(all.begin() + static_cast<ptrdiff_t>(before), all.end(), L"finished:x") == 1;
        }));
        std::vector<std::wstring> all = client.events();
        EXPECT_EQ(c.events, std::vector<std::wstring>(all.begin() + static_cast<ptrdiff_t>(before), all.end()));
        EXPECT_EQ(2, x->steps.load());
        // Stops the worker before the events it may wait on are closed.
        scheduler.reset();
        CloseHandle(x->firstStepBegun);
        CloseHandle(x->holdFirstStep);
    }
}

TEST_F(BgSchedulerTest, MessagesReachTheMainThreadAndADeadJobIsDeletedWithTheLast) {
    bool deleted = false;
    auto owned = std::make_unique<TestJob>(&client, L"x", 1);
    TestJob* x = owned.get();
    x->deleted = &deleted;
    x->messagesOnFirst = 1;
    scheduler->attachJob(x);
    scheduler->setWorkerCount(1);
    scheduler->queueJob(x, false);
    // The step's message and the finished notice: two undelivered messages.
    ASSERT_TRUE(waitFor([&] { return x->messageCount() == 2; }));
    // Ownership passes to the scheduler, which must keep the job as long as messages refer to it:
    // the count goes from 2 to 1 to 0 with the two dispatches below, and the job goes with the
    // second.
    scheduler->disposeJob(std::move(owned));
    EXPECT_FALSE(deleted);
    MSG msg;
    // Messages are taken one at a time here, because pumpUntil could deliver both before the state
    // between them is checked.
    ASSERT_TRUE(PeekMessageW(&msg, window.handle(), 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_FALSE(deleted);
    EXPECT_EQ((std::vector<std::wstring>{L"dropped:x:1"}), client.eventsStartingWith(L"dropped"));
    ASSERT_TRUE(PeekMessageW(&msg, window.handle(), 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_TRUE(deleted);
    // The finished notice was the second message. It was used up to delete the job and not passed
    // on to the client.
    EXPECT_FALSE(client.has(L"finished:x"));

    TestJob* y = make(L"y", 1);
    y->messagesOnFirst = 2;
    scheduler->queueJob(y, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); }));
    EXPECT_EQ((std::vector<std::wstring>{L"message:y:1", L"message:y:2"}), client.eventsStartingWith(L"message"));

    // With nothing on its way a job given up goes at once.
    bool zDeleted = false;
    auto z = std::make_unique<TestJob>(&client, L"z", 1);
    z->deleted = &zDeleted;
    scheduler->attachJob(z.get());
    scheduler->queueJob(z.get(), false);
    // The message count must be back at 0 too, or disposeJob would put off the deletion.
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:z") && z->messageCount() == 0; }));
    scheduler->disposeJob(std::move(z));
    EXPECT_TRUE(zDeleted);
}

TEST_F(BgSchedulerTest, AFailingStepIsReportedCountsAsDoneAndTheWorkerLives) {
    CountingHandler handler;
    zem::setThreadErrorHandler(&handler);
    scheduler->setWorkerCount(1);
    // x never sets itself done, so a finished notice can only come from the way the scheduler
    // treats the failure.
    TestJob* x = make(L"x", 0);
    x->throwOnFirst = true;
    scheduler->queueJob(x, false);
    // The result is kept and checked later: a failing ASSERT returns at once, and the global
    // handler pointer would then outlive the local handler.
    bool finished = pumpUntil([&] { return client.has(L"finished:x"); });
    zem::setThreadErrorHandler(nullptr);
    ASSERT_TRUE(finished);
    EXPECT_EQ(1, handler.reports.load());
    EXPECT_EQ(1, x->steps.load());
    TestJob* y = make(L"y", 1);
    scheduler->queueJob(y, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:y"); }));
    EXPECT_EQ(1u, scheduler->workerCount());
}

// Caught: a request to a worker whose thread had died waited for an answer for ever.
TEST_F(BgSchedulerTest, ADeadWorkerCountsAsHavingLetGo) {
    scheduler->setWorkerCount(1);
    TestJob* x = make(L"x", 0);
    x->exitOnFirst = true;
    scheduler->queueJob(x, false);
    ASSERT_TRUE(waitFor([&] { return x->steps > 0; }));
    // The thread ends without answering, so this returns only if the scheduler notices that the
    // thread is gone. Removing the worker below has to cope with the same.
    scheduler->cancelJob(x);
    EXPECT_EQ(nullptr, x->scheduler());
    EXPECT_EQ(nullptr, x->currentWorker());
    scheduler->setWorkerCount(0);
    EXPECT_EQ(0u, scheduler->workerCount());
}

TEST_F(BgSchedulerTest, OneContextPerWorkerAndClientReleasedWithTheWorker) {
    scheduler->setWorkerCount(1);
    TestJob* a = make(L"a", 1);
    TestJob* b = make(L"b", 1);
    scheduler->queueJob(a, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:a"); }));
    scheduler->queueJob(b, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:b"); }));
    // Both jobs have the same client and ran on the same worker, so the context made for a serves
    // b as well. It lasts until the worker is removed.
    EXPECT_EQ(1, client.contextsMade.load());
    EXPECT_EQ(0, client.contextsDestroyed.load());
    scheduler->setWorkerCount(0);
    EXPECT_EQ(0u, scheduler->workerCount());
    EXPECT_EQ(1, client.contextsDestroyed.load());
}

TEST_F(BgSchedulerTest, WorkersCanBeAddedRemovedAndLowered) {
    scheduler->setWorkerCount(3);
    EXPECT_EQ(3u, scheduler->workerCount());
    // Lowered while there are three workers, so the one that remains must have kept the lower
    // priority. The job reads it from inside its step.
    scheduler->lowerWorkerPriority();
    scheduler->setWorkerCount(1);
    EXPECT_EQ(1u, scheduler->workerCount());
    TestJob* a = make(L"a", 1);
    scheduler->queueJob(a, false);
    ASSERT_TRUE(pumpUntil([&] { return client.has(L"finished:a"); }));
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, client.lastPriority.load());
}

TEST(BgSchedulerWorkerCountTest, FollowsTheProcessorsOfTheMask) {
    // The rows fit this rule: the highest set bit gives the processor count, less one, kept
    // between 1 and 4. Mask 0x4 thus counts as three processors and gives 2, and 0x3F gives 5, cut
    // to 4. A request from 1 to 8 is taken as it is, even above that limit; others, such as 9 or
    // -1, fall back to the mask. An empty mask gives 1 whatever was requested.
    const struct {
        int32_t requested;
        uintptr_t mask;
        int32_t expected;
    } cases[] = {
        {0, 0x0, 1},  {3, 0x0, 1},  {0, 0x1, 1},   {0, 0x3, 1},  {0, 0x4, 2},
        {0, 0xF, 3},  {0, 0x1F, 4}, {0, 0x3F, 4},  {0, 0xFF, 4}, {6, 0xFF, 6},
        {8, 0xFF, 8}, {9, 0xFF, 4}, {-1, 0xFF, 4}, {2, 0x2, 2},  {0x7FFFFFFF, 0xFFFFFFFFu, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, corvel::BgScheduler::defaultWorkerCount(c.requested, c.mask))
            << "requested " << c.requested << ", mask 0x" << std::hex << c.mask;
}

TEST(BgSchedulerNameTest, KeepsAtMost23Characters) {
    zem::MessageRegistry registry;
    corvel::BgScheduler scheduler(L"abcdefghijklmnopqrstuvwxyz");
    // Of the 26 letters the first 23 stay, up to w; x, y and z are cut off.
    EXPECT_EQ(std::wstring(L"abcdefghijklmnopqrstuvw"), scheduler.name());
    registry.shutdown();
}

} // namespace
