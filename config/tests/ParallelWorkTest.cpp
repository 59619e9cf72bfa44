#include "corvel/config/ParallelWork.h"

#include "zem/base/Exception.h"
#include "zem/thread/CriticalSection.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>
#include <windows.h>

namespace {

class CountingHandler : public zem::ThreadErrorHandler {
public:
    std::atomic<int> reports{0};
    void reportException(zem::Exception&) override { ++reports; }
};

// What one call did: how often each item was prepared, the order and thread of the
// finishes, and whether each finish came after its item's preparation.
struct Record {
    explicit Record(size_t count) : prepared(new std::atomic<int>[count]) {
        for (size_t i = 0; i < count; ++i)
            prepared[i].store(0);
    }
    std::unique_ptr<std::atomic<int>[]> prepared;
    std::vector<size_t> finished;
    bool finishedOnCaller = true;
    bool finishedAfterPrepared = true;
};

TEST(ParallelWorkTest, PreparesEveryItemOnceAndFinishesThemInOrderOnTheCallingThread) {
    struct Case {
        size_t count;
        int32_t threads;
    };
    const Case cases[] = {{0, 3}, {1, 3}, {2, 1}, {7, 2}, {200, 3}, {200, 8}};
    const DWORD caller = GetCurrentThreadId();
    for (const Case& c : cases) {
        Record record(c.count);
        corvel::runPipelined(
            c.count, c.threads, [&](size_t i) { ++record.prepared[i]; },
            [&](size_t i) {
                record.finished.push_back(i);
                record.finishedOnCaller = record.finishedOnCaller && GetCurrentThreadId() == caller;
                record.finishedAfterPrepared = record.finishedAfterPrepared && record.prepared[i].load() == 1;
            });
        std::vector<size_t> inOrder;
        for (size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(1, record.prepared[i].load()) << c.count << " items on " << c.threads << ", item " << i;
            inOrder.push_back(i);
        }
        EXPECT_EQ(inOrder, record.finished) << c.count << " items on " << c.threads;
        EXPECT_TRUE(record.finishedOnCaller) << c.count << " items on " << c.threads;
        EXPECT_TRUE(record.finishedAfterPrepared) << c.count << " items on " << c.threads;
    }
}

TEST(ParallelWorkTest, ItemsArePreparedOnSeveralThreadsAtOnce) {
    // Each of the first two preparations waits for the other to begin: one thread alone
    // would wait out the time limit.
    HANDLE begun[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> together{0};
    corvel::runPipelined(
        6, 3,
        [&](size_t i) {
            if (i > 1)
                return;
            SetEvent(begun[i]);
            if (WaitForSingleObject(begun[1 - i], 10000) == WAIT_OBJECT_0)
                ++together;
        },
        [](size_t) {});
    EXPECT_EQ(2, together.load());
    CloseHandle(begun[0]);
    CloseHandle(begun[1]);
}

TEST(ParallelWorkTest, AFailingItemIsReportedAndTheOthersStillRun) {
    CountingHandler handler;
    zem::setThreadErrorHandler(&handler);
    Record record(40);
    corvel::runPipelined(
        40, 3,
        [&](size_t i) {
            ++record.prepared[i];
            if (i % 10 == 3)
                throw zem::IllegalStateException(L"prepare failed");
        },
        [&](size_t i) {
            record.finished.push_back(i);
            if (i % 10 == 7)
                throw zem::IllegalStateException(L"finish failed");
        });
    zem::setThreadErrorHandler(nullptr);
    EXPECT_EQ(8, handler.reports.load());
    EXPECT_EQ(40u, record.finished.size());
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(1, record.prepared[i].load()) << i;
}

TEST(ParallelWorkTest, AStopEndsTheCallOnceTheItemsStartedArePrepared) {
    const size_t count = 500;
    const int32_t threads = 3;
    Record record(count);
    std::atomic<int> started{0};
    std::atomic<bool> stop{false};
    corvel::runPipelined(
        count, threads,
        [&](size_t i) {
            ++started;
            if (i == 5)
                stop = true;
            Sleep(1);
            ++record.prepared[i];
        },
        [&](size_t i) { record.finished.push_back(i); }, [&] { return stop.load(); });
    int prepared = 0;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_GE(1, record.prepared[i].load()) << i;
        prepared += record.prepared[i].load();
    }
    // None is still being prepared; besides the six up to the stop, each thread may have
    // taken one before it saw the stop and one more while item 5 was prepared.
    EXPECT_EQ(started.load(), prepared);
    EXPECT_GE(6 + 2 * threads, prepared);
    // Nothing is finished once the stop is seen, and what was finished came in order.
    ASSERT_GE(5u, record.finished.size());
    for (size_t i = 0; i < record.finished.size(); ++i)
        EXPECT_EQ(i, record.finished[i]);
}

// Helpers started before the items are known, as a load starts them before it lists its
// folders: they take part once run() gives them the items, and end with the object when it
// never does.
TEST(ParallelWorkTest, HelpersStartedAheadShareTheItemsOrEndUnused) {
    const DWORD caller = GetCurrentThreadId();
    {
        corvel::PipelineHelpers unused(3);
    }
    for (size_t count : {size_t(0), size_t(1), size_t(6), size_t(300)}) {
        corvel::PipelineHelpers helpers(3);
        // The caller works a while before the items are known; the helpers wait meanwhile.
        Sleep(0);
        HANDLE begun[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        std::atomic<int> together{0};
        Record record(count);
        helpers.run(
            count,
            [&](size_t i) {
                ++record.prepared[i];
                // The first two preparations each wait for the other: one thread alone would
                // wait out the time limit.
                if (count < 2 || i > 1)
                    return;
                SetEvent(begun[i]);
                if (WaitForSingleObject(begun[1 - i], 10000) == WAIT_OBJECT_0)
                    ++together;
            },
            [&](size_t i) {
                record.finished.push_back(i);
                record.finishedOnCaller = record.finishedOnCaller && GetCurrentThreadId() == caller;
                record.finishedAfterPrepared = record.finishedAfterPrepared && record.prepared[i].load() == 1;
            });
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(1, record.prepared[i].load()) << count << " items, item " << i;
        ASSERT_EQ(count, record.finished.size()) << count << " items";
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(i, record.finished[i]) << count << " items";
        EXPECT_TRUE(record.finishedOnCaller) << count << " items";
        EXPECT_TRUE(record.finishedAfterPrepared) << count << " items";
        EXPECT_EQ(count < 2 ? 0 : 2, together.load()) << count << " items";
        // A second call finds the helpers gone and does the work alone, all of it.
        Record again(count);
        helpers.run(count, [&](size_t i) { ++again.prepared[i]; }, [&](size_t i) { again.finished.push_back(i); });
        EXPECT_EQ(count, again.finished.size()) << count << " items";
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(1, again.prepared[i].load()) << count << " items, item " << i;
        CloseHandle(begun[0]);
        CloseHandle(begun[1]);
    }
}

TEST(ParallelWorkTest, UsesAtLeastOneThreadAndAtMostTheOnesAskedFor) {
    for (int32_t most : {-1, 0, 1, 2, 64}) {
        int32_t threads = corvel::parallelThreadCount(most);
        EXPECT_LE(1, threads) << most;
        EXPECT_GE(most < 1 ? 1 : most, threads) << most;
    }
}

} // namespace
