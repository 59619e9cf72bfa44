#include "zem/base/SmallBlockHeap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using zem::SmallBlockHeap;

bool isAligned(const void* block, size_t alignment = SmallBlockHeap::ALIGNMENT) {
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

// A block of `size` bytes: from a class whose size holds it without wasting more than a
// fifth, aligned; past the largest class, from the system heap with operator new's alignment.
::testing::AssertionResult blockFits(size_t size) {
    void* block = SmallBlockHeap::allocate(size);
    if (!block)
        return ::testing::AssertionFailure() << size << " bytes: no block";
    std::memset(block, 0xA5, size);
    bool held = SmallBlockHeap::holds(block);
    size_t usable = SmallBlockHeap::usableSize(block);
    SmallBlockHeap::release(block);
    if (size > SmallBlockHeap::LARGEST) {
        if (held)
            return ::testing::AssertionFailure() << size << " bytes came from a class of " << usable;
        if (!isAligned(block, __STDCPP_DEFAULT_NEW_ALIGNMENT__))
            return ::testing::AssertionFailure() << size << " bytes: block not aligned as operator new promises";
        return ::testing::AssertionSuccess();
    }
    if (!held)
        return ::testing::AssertionFailure() << size << " bytes did not come from a class";
    if (!isAligned(block))
        return ::testing::AssertionFailure() << size << " bytes: block not aligned";
    size_t wanted = size ? size : 1;
    if (usable < wanted || usable > wanted + wanted / 4 + 15)
        return ::testing::AssertionFailure() << size << " bytes went to the class of " << usable;
    return ::testing::AssertionSuccess();
}

TEST(SmallBlockHeapTest, EachSizeGoesToTheSmallestClassThatHoldsIt) {
    const size_t sizes[] = {0, 1, 15, 16, 17, 255, 256, 257, 320, 321, 1000, 2049, 4095, 4096, 4097, 4100, 100000};
    for (size_t size : sizes)
        EXPECT_TRUE(blockFits(size));
}

TEST(SmallBlockHeapTest, AFreedBlockIsTheNextOfItsClass) {
    void* first = SmallBlockHeap::allocate(40);
    void* second = SmallBlockHeap::allocate(40);
    EXPECT_NE(first, second);
    SmallBlockHeap::release(first);
    EXPECT_EQ(first, SmallBlockHeap::allocate(48)); // the same class
    SmallBlockHeap::release(first);
    SmallBlockHeap::release(second);
    SmallBlockHeap::release(nullptr);
}

// Blocks of one class laid side by side across several chunks keep their own bytes.
TEST(SmallBlockHeapTest, NeighbouringBlocksKeepTheirBytes) {
    const size_t size = 112;
    const int count = 3 * SmallBlockHeap::CHUNK / size;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(static_cast<unsigned char*>(SmallBlockHeap::allocate(size)));
        std::memset(blocks.back(), i & 0xFF, size);
    }
    for (int i = 0; i < count; ++i) {
        for (size_t at = 0; at < size; ++at) {
            if (blocks[i][at] != (i & 0xFF)) {
                ADD_FAILURE() << "block " << i << " changed at byte " << at;
                break;
            }
        }
    }
    for (unsigned char* block : blocks)
        SmallBlockHeap::release(block);
}

// The range is committed a step of chunks at a time and a step's pages are brought in at
// once: blocks over more than two fresh steps hold what was written to them.
TEST(SmallBlockHeapTest, BlocksOfFreshlyCommittedStepsKeepTheirBytes) {
    const size_t size = SmallBlockHeap::LARGEST;
    const int count = 40 * SmallBlockHeap::CHUNK / size; // forty chunks: two and a half steps
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(static_cast<unsigned char*>(SmallBlockHeap::allocate(size)));
        ASSERT_TRUE(SmallBlockHeap::holds(blocks.back())) << "block " << i;
        std::memset(blocks.back(), (i * 7) & 0xFF, size);
    }
    for (int i = 0; i < count; ++i) {
        const unsigned char* block = blocks[i];
        if (block[0] != ((i * 7) & 0xFF) || block[size / 2] != ((i * 7) & 0xFF) || block[size - 1] != ((i * 7) & 0xFF))
            ADD_FAILURE() << "block " << i << " changed";
    }
    for (unsigned char* block : blocks)
        SmallBlockHeap::release(block);
}

// A block resized keeps its bytes up to the smaller size, whichever heap it comes from and
// goes to; one still fitting its class stays where it is. Sizes on both sides of the largest
// class and of a class's half.
TEST(SmallBlockHeapTest, AResizedBlockKeepsItsBytes) {
    struct Case {
        size_t from, to;
        bool stays;
    };
    const Case cases[] = {
        {0, 100, false},     {40, 48, true},        {48, 25, true},       {48, 24, false},
        {100, 4096, false},  {4096, 2049, true},    {4096, 2048, false},  {4096, 4097, false},
        {4097, 4096, false}, {5000, 100000, false}, {100000, 300, false}, {100000, 20000, false},
    };
    for (const Case& c : cases) {
        unsigned char* block = static_cast<unsigned char*>(SmallBlockHeap::allocate(c.from));
        ASSERT_NE(nullptr, block);
        for (size_t at = 0; at < c.from; ++at)
            block[at] = static_cast<unsigned char>(at * 13 + 1);
        unsigned char* resized = static_cast<unsigned char*>(SmallBlockHeap::reallocate(block, c.to));
        ASSERT_NE(nullptr, resized) << c.from << " to " << c.to;
        EXPECT_EQ(c.stays, resized == block) << c.from << " to " << c.to;
        const size_t kept = c.from < c.to ? c.from : c.to;
        for (size_t at = 0; at < kept; ++at) {
            if (resized[at] != static_cast<unsigned char>(at * 13 + 1)) {
                ADD_FAILURE() << c.from << " to " << c.to << ": byte " << at << " changed";
                break;
            }
        }
        std::memset(resized, 0x5A, c.to); // the whole new size is the caller's
        EXPECT_EQ(c.to <= SmallBlockHeap::LARGEST, SmallBlockHeap::holds(resized)) << c.from << " to " << c.to;
        SmallBlockHeap::release(resized);
    }
    void* fresh = SmallBlockHeap::reallocate(nullptr, 24);
    EXPECT_TRUE(SmallBlockHeap::holds(fresh));
    SmallBlockHeap::release(fresh);
}

// A freed block past the largest class is kept for the next block of its size, four sizes to a
// doubling; past KEPT_LARGEST it goes back to the system heap.
TEST(SmallBlockHeapTest, AFreedLargerBlockIsKeptForTheNextOfItsSize) {
    if (SmallBlockHeap::mode() != SmallBlockHeap::Mode::CLASSES)
        GTEST_SKIP() << "blocks are kept only in the classes' mode";
    struct Case {
        size_t freed, kept, next; // kept: the size it is kept at, 0 for none
        bool same;
    };
    const size_t most = SmallBlockHeap::KEPT_LARGEST;
    const Case cases[] = {
        {4097, 5120, 5120, true},           {5120, 5120, 5121, false},
        {8193, 10240, 9000, true},          {20000, 20480, 17000, true},
        {20480, 20480, 20481, false},       {most, most, most - 131071, true},
        {most, most, most - 131072, false}, {most + 4096, 0, most + 4096, false},
    };
    for (const Case& c : cases) {
        unsigned char* block = static_cast<unsigned char*>(SmallBlockHeap::allocate(c.freed));
        ASSERT_NE(nullptr, block);
        std::memset(block, 0x11, c.freed);
        const size_t before = SmallBlockHeap::keptBytes();
        if (before + c.kept > SmallBlockHeap::KEPT_BYTES)
            GTEST_SKIP() << "the kept blocks are full";
        SmallBlockHeap::release(block);
        EXPECT_EQ(before + c.kept, SmallBlockHeap::keptBytes()) << c.freed;
        unsigned char* next = static_cast<unsigned char*>(SmallBlockHeap::allocate(c.next));
        ASSERT_NE(nullptr, next);
        if (c.kept) {
            EXPECT_EQ(c.same, next == block) << c.freed << " then " << c.next;
        }
        EXPECT_TRUE(isAligned(next, __STDCPP_DEFAULT_NEW_ALIGNMENT__));
        std::memset(next, 0x22, c.next); // the whole size asked for is the caller's
        SmallBlockHeap::release(next);
    }
}

// Freed blocks are kept only up to KEPT_BYTES; the last kept is the next taken.
TEST(SmallBlockHeapTest, TheKeptBlocksHoldAtMostTheirBound) {
    if (SmallBlockHeap::mode() != SmallBlockHeap::Mode::CLASSES)
        GTEST_SKIP() << "blocks are kept only in the classes' mode";
    const size_t size = SmallBlockHeap::KEPT_LARGEST;
    const size_t count = SmallBlockHeap::KEPT_BYTES / size + 4;
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(SmallBlockHeap::allocate(size));
    for (void* block : blocks)
        SmallBlockHeap::release(block);
    const size_t kept = SmallBlockHeap::keptBytes();
    EXPECT_LE(kept, size_t(SmallBlockHeap::KEPT_BYTES));
    EXPECT_GT(kept, size_t(SmallBlockHeap::KEPT_BYTES) - size);
    void* again = SmallBlockHeap::allocate(size);
    EXPECT_EQ(kept - size, SmallBlockHeap::keptBytes());
    EXPECT_NE(blocks.end(), std::find(blocks.begin(), blocks.end(), again));
    SmallBlockHeap::release(again);
}

TEST(SmallBlockHeapTest, OperatorNewTakesItsBlocksFromTheHeap) {
    std::unique_ptr<int> one(new int(7));
    std::unique_ptr<char[]> array(new char[300]);
    std::wstring text(100, L'x');
    EXPECT_TRUE(SmallBlockHeap::holds(one.get()));
    EXPECT_TRUE(SmallBlockHeap::holds(array.get()));
    EXPECT_TRUE(SmallBlockHeap::holds(text.data()));
    std::unique_ptr<char[]> large(new char[SmallBlockHeap::LARGEST + 1]);
    EXPECT_FALSE(SmallBlockHeap::holds(large.get()));
}

// Threads take blocks of many sizes and free them, half of them on another thread than
// the one that took them; every block keeps the bytes written into it until it is freed.
struct Worker {
    int id = 0;
    HANDLE thread = nullptr;
    HANDLE handed = nullptr; // auto-reset: `outbox` holds this round's blocks for the next worker
    HANDLE taken = nullptr;  // auto-reset, set at first: the next worker has freed them
    std::vector<unsigned char*> outbox;
    Worker* previous = nullptr;
    int damaged = 0;
};

bool intact(const unsigned char* block, size_t size, unsigned char mark) {
    for (size_t at = 0; at < size; ++at) {
        if (block[at] != mark)
            return false;
    }
    return true;
}

// Now and then a block past the classes, kept when freed.
size_t sizeOf(int round, int i) {
    if (i % 25 == 3)
        return SmallBlockHeap::LARGEST + static_cast<size_t>((round * 7919 + i * 131) % 60000);
    return static_cast<size_t>((round * 131 + i * 37) % 600);
}

bool await(HANDLE event) {
    return WaitForSingleObject(event, 10000) == WAIT_OBJECT_0;
}

DWORD WINAPI work(void* self) {
    Worker& me = *static_cast<Worker*>(self);
    const int ROUNDS = 20, BLOCKS = 2000;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<unsigned char*> mine;
        for (int i = 0; i < BLOCKS; ++i) {
            size_t size = sizeOf(round, i);
            unsigned char* block = static_cast<unsigned char*>(SmallBlockHeap::allocate(size));
            std::memset(block, me.id, size);
            mine.push_back(block);
        }
        // Every odd block goes to the next worker, which checks and frees it.
        if (!await(me.taken))
            return ++me.damaged;
        me.outbox.clear();
        for (int i = 1; i < BLOCKS; i += 2)
            me.outbox.push_back(mine[i]);
        SetEvent(me.handed);
        for (int i = 0; i < BLOCKS; i += 2) {
            me.damaged += intact(mine[i], sizeOf(round, i), static_cast<unsigned char>(me.id)) ? 0 : 1;
            SmallBlockHeap::release(mine[i]);
        }
        if (!await(me.previous->handed))
            return ++me.damaged;
        for (size_t k = 0; k < me.previous->outbox.size(); ++k) {
            size_t size = sizeOf(round, static_cast<int>(2 * k + 1));
            me.damaged += intact(me.previous->outbox[k], size, static_cast<unsigned char>(me.previous->id)) ? 0 : 1;
            SmallBlockHeap::release(me.previous->outbox[k]);
        }
        SetEvent(me.previous->taken);
    }
    return 0;
}

TEST(SmallBlockHeapTest, BlocksFreedOnOtherThreadsStayWhole) {
    const int THREADS = 4;
    Worker workers[THREADS];
    for (int i = 0; i < THREADS; ++i) {
        workers[i].id = i + 1;
        workers[i].handed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        workers[i].taken = CreateEventW(nullptr, FALSE, TRUE, nullptr);
        workers[i].previous = &workers[(i + THREADS - 1) % THREADS];
    }
    HANDLE threads[THREADS];
    for (int i = 0; i < THREADS; ++i)
        threads[i] = workers[i].thread = CreateThread(nullptr, 0, &work, &workers[i], 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(THREADS, threads, TRUE, 60000));
    for (Worker& worker : workers) {
        EXPECT_EQ(0, worker.damaged) << "worker " << worker.id;
        CloseHandle(worker.thread);
        CloseHandle(worker.handed);
        CloseHandle(worker.taken);
    }
}

// CORVEL_HEAP for the child processes the death tests start, which read it at their first
// allocation; this process's own heap has long been settled.
class HeapModeForChildren {
public:
    explicit HeapModeForChildren(const wchar_t* mode) {
        wchar_t old[32];
        DWORD length = GetEnvironmentVariableW(L"CORVEL_HEAP", old, 32);
        m_hadOld = length > 0 && length < 32;
        if (m_hadOld)
            m_old = old;
        SetEnvironmentVariableW(L"CORVEL_HEAP", mode);
    }
    ~HeapModeForChildren() { SetEnvironmentVariableW(L"CORVEL_HEAP", m_hadOld ? m_old.c_str() : nullptr); }

private:
    bool m_hadOld = false;
    std::wstring m_old;
};

void freeTwice(size_t size) {
    void* block = SmallBlockHeap::allocate(size);
    SmallBlockHeap::release(block);
    SmallBlockHeap::release(block);
}

void writeAfterFree(size_t size, size_t at) {
    unsigned char* block = static_cast<unsigned char*>(SmallBlockHeap::allocate(size));
    SmallBlockHeap::release(block);
    block[at] = 1;
    SmallBlockHeap::allocate(size);
}

// Exits with 0 when every block, small or large, came from the system heap with operator
// new's alignment.
void exitWithSystemHeapCheck() {
    bool ok = SmallBlockHeap::mode() == SmallBlockHeap::Mode::SYSTEM;
    for (size_t size : {size_t(1), size_t(40), size_t(4096), size_t(5000)}) {
        void* block = SmallBlockHeap::allocate(size);
        std::unique_ptr<int> viaNew(new int(1));
        ok = ok && !SmallBlockHeap::holds(block) && !SmallBlockHeap::holds(viaNew.get()) &&
             isAligned(block, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        SmallBlockHeap::release(block);
    }
    std::exit(ok ? 0 : 1);
}

TEST(SmallBlockHeapDeathTest, CheckedModeStopsAtADoubleFreeNamingTheBlock) {
    HeapModeForChildren checked(L"checked");
    EXPECT_DEATH(freeTwice(40), "small-block heap: the block at .* of the 48-byte class was freed twice");
    EXPECT_DEATH(freeTwice(16), "of the 16-byte class was freed twice");
    // Larger blocks are not kept, so that the system heap sees them freed.
    EXPECT_DEATH(freeTwice(20000), "of the system heap was freed twice");
}

TEST(SmallBlockHeapDeathTest, CheckedModeStopsAtAWriteAfterFree) {
    HeapModeForChildren checked(L"checked");
    EXPECT_DEATH(writeAfterFree(100, 50), "of the 112-byte class was written to after it was freed");
    EXPECT_DEATH(writeAfterFree(4096, 4095), "of the 4096-byte class was written to after it was freed");
    // The guard word itself, and the link to the next free block.
    EXPECT_DEATH(writeAfterFree(30, sizeof(void*)), "of the 32-byte class was written to after it was freed");
    EXPECT_DEATH(writeAfterFree(30, 0), "of the 32-byte class was written to after it was freed");
}

TEST(SmallBlockHeapDeathTest, SystemModeSendsEveryBlockToTheSystemHeap) {
    HeapModeForChildren system(L"system");
    EXPECT_EXIT(exitWithSystemHeapCheck(), ::testing::ExitedWithCode(0), "");
    EXPECT_DEATH(freeTwice(40), "of the system heap was freed twice");
}

// Without the variable a release build keeps its blocks in the classes and checks nothing.
TEST(SmallBlockHeapTest, TheModeOfThisRun) {
#ifdef NDEBUG
    SmallBlockHeap::Mode expected = SmallBlockHeap::Mode::CLASSES;
#else
    SmallBlockHeap::Mode expected = SmallBlockHeap::Mode::CHECKED;
#endif
    wchar_t value[32];
    if (GetEnvironmentVariableW(L"CORVEL_HEAP", value, 32) == 0) {
        EXPECT_EQ(expected, SmallBlockHeap::mode());
    }
}

} // namespace
