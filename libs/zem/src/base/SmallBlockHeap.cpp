#include "zem/base/SmallBlockHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <windows.h>

namespace zem {

namespace {

// 16-byte steps to 256 bytes, then four classes to each doubling: a block wastes at most
// a fifth of itself.
constexpr size_t CLASS_SIZES[] = {16,  32,   48,   64,   80,   96,   112,  128,  144,  160, 176,
                                  192, 208,  224,  240,  256,  320,  384,  448,  512,  640, 768,
                                  896, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096};
constexpr int CLASSES = sizeof(CLASS_SIZES) / sizeof(CLASS_SIZES[0]);
static_assert(CLASS_SIZES[CLASSES - 1] == SmallBlockHeap::LARGEST, "the largest class is LARGEST");

// The address range: plenty on 64-bit; on 32-bit a slice of the 2 GB, so that large
// documents still find room for their text.
#ifdef _WIN64
constexpr size_t RANGE = size_t(8) << 30;
#else
constexpr size_t RANGE = size_t(128) << 20;
#endif
constexpr size_t CHUNKS = RANGE / SmallBlockHeap::CHUNK;
// Chunks are committed this many at a time.
constexpr size_t COMMIT_STEP = 16;

struct FreeBlock {
    FreeBlock* next;
};

// Held for a handful of instructions: a spin lock takes 10 ns where a slim reader/writer
// lock takes 40 under Wine. A holder that lost its processor is let run.
class SpinLock {
public:
    void lock() {
        while (m_held.exchange(true, std::memory_order_acquire)) {
            for (int spins = 0; m_held.load(std::memory_order_relaxed); ++spins) {
                if (spins < 64)
                    YieldProcessor();
                else
                    SwitchToThread();
            }
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

// One size class; aligned so that two classes never share a cache line.
struct alignas(64) SizeClass {
    SpinLock lock;
    FreeBlock* free = nullptr; // guarded by lock
    char* bump = nullptr;      // guarded by lock: the unused rest of the class's last chunk
    char* bumpEnd = nullptr;   // guarded by lock
};

struct Range {
    // Set once, before the first block of the range is handed out; null when no range
    // could be reserved.
    std::atomic<char*> base{nullptr};
    SpinLock lock;
    size_t chunksUsed = 0;      // guarded by lock
    size_t chunksCommitted = 0; // guarded by lock
    // The class of each chunk handed out: written before its first block leaves, and
    // read without the lock by whoever frees one of its blocks, which got the block after.
    uint8_t chunkClass[CHUNKS] = {};
};

SizeClass g_classes[CLASSES];
Range g_range;
INIT_ONCE g_reserved = INIT_ONCE_STATIC_INIT;

// Sizes 0 to LARGEST, by 16-byte step, to their class.
struct ClassTable {
    uint8_t byStep[SmallBlockHeap::LARGEST / 16 + 1];
    constexpr ClassTable() : byStep() {
        int c = 0;
        for (size_t step = 0; step <= SmallBlockHeap::LARGEST / 16; ++step) {
            while (CLASS_SIZES[c] < step * 16)
                ++c;
            byStep[step] = static_cast<uint8_t>(c);
        }
    }
};
constexpr ClassTable CLASS_OF{};

BOOL CALLBACK reserveRange(PINIT_ONCE, PVOID, PVOID*) {
    g_range.base.store(static_cast<char*>(VirtualAlloc(nullptr, RANGE, MEM_RESERVE, PAGE_NOACCESS)),
                       std::memory_order_release);
    return TRUE;
}

char* rangeBase() {
    char* base = g_range.base.load(std::memory_order_acquire);
    if (base)
        return base;
    InitOnceExecuteOnce(&g_reserved, &reserveRange, nullptr, nullptr);
    return g_range.base.load(std::memory_order_acquire);
}

// A fresh chunk for the class; null when the range is used up or cannot be committed.
char* takeChunk(int sizeClass) {
    char* base = rangeBase();
    if (!base)
        return nullptr;
    std::lock_guard<SpinLock> guard(g_range.lock);
    char* chunk = nullptr;
    if (g_range.chunksUsed < CHUNKS) {
        if (g_range.chunksUsed == g_range.chunksCommitted) {
            size_t count =
                CHUNKS - g_range.chunksCommitted < COMMIT_STEP ? CHUNKS - g_range.chunksCommitted : COMMIT_STEP;
            char* start = base + g_range.chunksCommitted * SmallBlockHeap::CHUNK;
            if (VirtualAlloc(start, count * SmallBlockHeap::CHUNK, MEM_COMMIT, PAGE_READWRITE))
                g_range.chunksCommitted += count;
        }
        if (g_range.chunksUsed < g_range.chunksCommitted) {
            g_range.chunkClass[g_range.chunksUsed] = static_cast<uint8_t>(sizeClass);
            chunk = base + g_range.chunksUsed * SmallBlockHeap::CHUNK;
            ++g_range.chunksUsed;
        }
    }
    return chunk;
}

size_t chunkOf(const void* block) {
    return static_cast<size_t>(static_cast<const char*>(block) - g_range.base.load(std::memory_order_relaxed)) /
           SmallBlockHeap::CHUNK;
}

void* takeBlock(int sizeClass) {
    SizeClass& owner = g_classes[sizeClass];
    const size_t size = CLASS_SIZES[sizeClass];
    std::lock_guard<SpinLock> guard(owner.lock);
    void* block = owner.free;
    if (block) {
        owner.free = owner.free->next;
    } else {
        if (static_cast<size_t>(owner.bumpEnd - owner.bump) < size) {
            char* chunk = takeChunk(sizeClass);
            owner.bump = chunk;
            owner.bumpEnd = chunk ? chunk + SmallBlockHeap::CHUNK : nullptr;
        }
        if (owner.bump) {
            block = owner.bump;
            owner.bump += size;
        }
    }
    return block;
}

} // namespace

void* SmallBlockHeap::allocate(size_t size) {
    if (size <= LARGEST) {
        if (void* block = takeBlock(CLASS_OF.byStep[(size + 15) / 16]))
            return block;
    }
    return std::malloc(size ? size : 1);
}

bool SmallBlockHeap::holds(const void* block) {
    const char* base = g_range.base.load(std::memory_order_acquire);
    const char* at = static_cast<const char*>(block);
    return base && at >= base && at < base + RANGE;
}

size_t SmallBlockHeap::usableSize(const void* block) {
    if (!holds(block))
        return 0;
    return CLASS_SIZES[g_range.chunkClass[chunkOf(block)]];
}

void SmallBlockHeap::release(void* block) {
    if (!block)
        return;
    if (!holds(block)) {
        std::free(block);
        return;
    }
    SizeClass& owner = g_classes[g_range.chunkClass[chunkOf(block)]];
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    std::lock_guard<SpinLock> guard(owner.lock);
    freed->next = owner.free;
    owner.free = freed;
}

} // namespace zem
