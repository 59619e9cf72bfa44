#include "zem/base/SmallBlockHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A block on its class's free list. In the checked mode the guard word holds FREED_GUARD
// mixed with the block's address and every byte after it holds FREED_FILL, until the block
// is taken again; a block in use never carries its own guard.
struct FreeBlock {
    FreeBlock* next;
    uintptr_t guard;
};
constexpr uintptr_t FREED_GUARD = static_cast<uintptr_t>(0xF4EE0B10C4F4EE0Bull);
constexpr unsigned char FREED_FILL = 0xDD;
static_assert(sizeof(FreeBlock) <= 16, "a free block fits the smallest class");

// operator new promises this alignment; the system heap gives two pointers' worth (8 bytes
// on 32-bit Windows), so a block from it may have to be moved up inside a larger one.
constexpr size_t NEW_ALIGNMENT = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr bool SYSTEM_HEAP_ALIGNS = NEW_ALIGNMENT <= 2 * sizeof(void*);
static_assert(SmallBlockHeap::ALIGNMENT % NEW_ALIGNMENT == 0, "class blocks keep operator new's alignment");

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
// Written once, with the range, before its base is published; read after the base.
SmallBlockHeap::Mode g_mode = SmallBlockHeap::Mode::CLASSES;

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

// CORVEL_HEAP's value; neither the C library nor operator new is used to read it, since
// this runs inside the first operator new.
SmallBlockHeap::Mode modeFromEnvironment() {
    wchar_t value[16] = {};
    DWORD length = GetEnvironmentVariableW(L"CORVEL_HEAP", value, 16);
    if (length > 0 && length < 16) {
        if (lstrcmpiW(value, L"system") == 0)
            return SmallBlockHeap::Mode::SYSTEM;
        if (lstrcmpiW(value, L"checked") == 0)
            return SmallBlockHeap::Mode::CHECKED;
    }
#ifdef NDEBUG
    return SmallBlockHeap::Mode::CLASSES;
#else
    return SmallBlockHeap::Mode::CHECKED;
#endif
}

// Settles the mode and, unless every block goes to the system heap, reserves the range.
BOOL CALLBACK reserveRange(PINIT_ONCE, PVOID, PVOID*) {
    g_mode = modeFromEnvironment();
    if (g_mode != SmallBlockHeap::Mode::SYSTEM)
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

// Names the fault and the block on the standard error and stops the program: the heap is
// no longer to be trusted, and going on would only move the damage elsewhere.
[[noreturn]] void reportFault(const char* fault, const void* block, size_t classSize) {
    char text[200];
    if (classSize)
        std::snprintf(text, sizeof text, "small-block heap: the block at %p of the %u-byte class %s\n", block,
                      static_cast<unsigned>(classSize), fault);
    else
        std::snprintf(text, sizeof text, "small-block heap: the block at %p of the system heap %s\n", block, fault);
    std::fputs(text, stderr);
    std::fflush(stderr);
    OutputDebugStringA(text);
    std::abort();
}

// The system heap, aligned to NEW_ALIGNMENT: where it aligns less, the block is moved up
// inside a larger one and the heap's own address is kept in the word before it.
void* systemAllocate(size_t size) {
    if (size == 0)
        size = 1;
    if (SYSTEM_HEAP_ALIGNS)
        return HeapAlloc(GetProcessHeap(), 0, size);
    if (size > SIZE_MAX - NEW_ALIGNMENT)
        return nullptr;
    char* raw = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size + NEW_ALIGNMENT));
    if (!raw)
        return nullptr;
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + NEW_ALIGNMENT) & ~(NEW_ALIGNMENT - 1));
    reinterpret_cast<void**>(block)[-1] = raw;
    return block;
}

// The system heap's own block behind a block from systemAllocate.
void* systemRaw(void* block) {
    return SYSTEM_HEAP_ALIGNS ? block : reinterpret_cast<void**>(block)[-1];
}

// The bytes a block from systemAllocate can hold.
size_t systemUsableSize(void* block) {
    void* raw = systemRaw(block);
    SIZE_T heapSize = HeapSize(GetProcessHeap(), 0, raw);
    if (heapSize == static_cast<SIZE_T>(-1))
        return 0;
    return heapSize - static_cast<size_t>(static_cast<char*>(block) - static_cast<char*>(raw));
}

// The system heap refuses a block it does not hold as in use: freed twice, or never its own.
void systemRelease(void* block) {
    void* raw = systemRaw(block);
    if (!HeapFree(GetProcessHeap(), 0, raw))
        reportFault("was freed twice or is no block of its own", block, 0);
}

// Brings a committed step's pages in at once. Under Wine in a paravirtualised machine the
// first touch of each page faults on its own, about 10 us a page (a first bundle load
// touches a few hundred pages of fresh blocks); pages locked in first cost a tenth of that
// to bring in and about half to touch. Locking is only asked for, not needed: where the
// system refuses it (a small working set or lock limit), pages come in as they are touched.
void populate(char* start, size_t bytes) {
    if (VirtualLock(start, bytes))
        VirtualUnlock(start, bytes);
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
            if (VirtualAlloc(start, count * SmallBlockHeap::CHUNK, MEM_COMMIT, PAGE_READWRITE)) {
                g_range.chunksCommitted += count;
                populate(start, count * SmallBlockHeap::CHUNK);
            }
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

uintptr_t freedGuard(const void* block) {
    return FREED_GUARD ^ reinterpret_cast<uintptr_t>(block);
}

// Whether `block` is where a block of the class starts, inside a chunk of that class.
bool startsBlockOf(const void* block, int sizeClass) {
    if (!SmallBlockHeap::holds(block))
        return false;
    const char* base = g_range.base.load(std::memory_order_relaxed);
    size_t offset = static_cast<size_t>(static_cast<const char*>(block) - base);
    return g_range.chunkClass[offset / SmallBlockHeap::CHUNK] == sizeClass &&
           offset % SmallBlockHeap::CHUNK % CLASS_SIZES[sizeClass] == 0;
}

// The first byte after the guard word that lost its fill, or the class size.
size_t firstChangedByte(const FreeBlock* block, size_t size) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
    size_t at = sizeof(FreeBlock);
    while (at < size && bytes[at] == FREED_FILL)
        ++at;
    return at;
}

// Checked mode: a free block about to be taken must still be as release() left it.
void checkFreeBlock(const FreeBlock* block, int sizeClass) {
    const size_t size = CLASS_SIZES[sizeClass];
    if (block->guard != freedGuard(block) || firstChangedByte(block, size) != size ||
        (block->next && !startsBlockOf(block->next, sizeClass)))
        reportFault("was written to after it was freed", block, size);
}

// Checked mode: fills and marks a block that is being freed, after making sure it is one.
void markFreed(FreeBlock* block, int sizeClass) {
    const size_t size = CLASS_SIZES[sizeClass];
    if (!startsBlockOf(block, sizeClass))
        reportFault("is freed at an address inside it", block, size);
    if (block->guard == freedGuard(block))
        reportFault("was freed twice", block, size);
    std::memset(reinterpret_cast<char*>(block) + sizeof(FreeBlock), FREED_FILL, size - sizeof(FreeBlock));
    block->guard = freedGuard(block);
}

void* takeBlock(int sizeClass) {
    SizeClass& owner = g_classes[sizeClass];
    const size_t size = CLASS_SIZES[sizeClass];
    std::lock_guard<SpinLock> guard(owner.lock);
    FreeBlock* block = owner.free;
    if (block) {
        if (g_mode == SmallBlockHeap::Mode::CHECKED) {
            checkFreeBlock(block, sizeClass);
            block->guard = 0;
        }
        owner.free = block->next;
    } else {
        if (static_cast<size_t>(owner.bumpEnd - owner.bump) < size) {
            char* chunk = takeChunk(sizeClass);
            owner.bump = chunk;
            owner.bumpEnd = chunk ? chunk + SmallBlockHeap::CHUNK : nullptr;
        }
        if (owner.bump) {
            block = reinterpret_cast<FreeBlock*>(owner.bump);
            owner.bump += size;
        }
    }
    return block;
}

// Blocks past the largest class: sizes four to each doubling up to KEPT_LARGEST, taken from
// the system heap at one of these sizes, and a freed one kept for the next block of its size
// while the kept blocks hold at most KEPT_BYTES. A key typed into a wrapped long line takes
// and frees about ten blocks of 5-50 KB for its layouts and parse: under Wine each took the
// system heap 5-7 us to give and as long to take back, and their fresh pages faulted in on
// first touch (a block of 128 KB taken and freed over and over cost 260 us each time).
constexpr int KEPT_BINS = 32; // 4 KB to KEPT_LARGEST, four to each of eight doublings
static_assert(SmallBlockHeap::LARGEST << 8 == SmallBlockHeap::KEPT_LARGEST, "eight doublings of kept sizes");

// The size of bin b: LARGEST * 2^(b/4) * (1 + (b%4 + 1)/4).
size_t keptSize(int bin) {
    const size_t base = size_t(SmallBlockHeap::LARGEST) << (bin / 4);
    return base + base / 4 * static_cast<size_t>(bin % 4 + 1);
}

// The smallest bin that holds `size` (LARGEST < size <= KEPT_LARGEST).
int keptBinOf(size_t size) {
    int doubling = 0;
    while ((size_t(SmallBlockHeap::LARGEST) << (doubling + 1)) < size)
        ++doubling;
    const size_t base = size_t(SmallBlockHeap::LARGEST) << doubling;
    const size_t quarter = base / 4;
    return doubling * 4 + static_cast<int>((size - base + quarter - 1) / quarter) - 1;
}

struct KeptBlocks {
    SpinLock lock;
    FreeBlock* free[KEPT_BINS] = {}; // guarded by lock
    size_t bytes = 0;                // guarded by lock
};
KeptBlocks g_kept;

void* takeKept(int bin) {
    std::lock_guard<SpinLock> guard(g_kept.lock);
    FreeBlock* block = g_kept.free[bin];
    if (block) {
        g_kept.free[bin] = block->next;
        g_kept.bytes -= keptSize(bin);
    }
    return block;
}

// Keeps a freed system block taken at a kept size, unless the kept blocks are full; false
// when it is to go back to the system heap. Such a block holds its bin's size and less than
// the alignment more: the system heap reports the size it was asked for, and the block the
// alignment's room where one was added.
bool keep(void* block) {
    const size_t usable = systemUsableSize(block);
    if (usable <= SmallBlockHeap::LARGEST || usable >= SmallBlockHeap::KEPT_LARGEST + NEW_ALIGNMENT)
        return false;
    int bin = keptBinOf(usable > SmallBlockHeap::KEPT_LARGEST ? SmallBlockHeap::KEPT_LARGEST : usable);
    if (keptSize(bin) > usable)
        --bin;
    if (bin < 0 || usable - keptSize(bin) >= NEW_ALIGNMENT)
        return false; // not a block of a kept size
    std::lock_guard<SpinLock> guard(g_kept.lock);
    if (g_kept.bytes + keptSize(bin) > SmallBlockHeap::KEPT_BYTES)
        return false;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = g_kept.free[bin];
    g_kept.free[bin] = freed;
    g_kept.bytes += keptSize(bin);
    return true;
}

} // namespace

void* SmallBlockHeap::allocate(size_t size) {
    if (size <= LARGEST && rangeBase()) {
        if (void* block = takeBlock(CLASS_OF.byStep[(size + 15) / 16]))
            return block;
    }
    if (size > LARGEST && size <= KEPT_LARGEST && mode() == Mode::CLASSES) {
        const int bin = keptBinOf(size);
        if (void* block = takeKept(bin))
            return block;
        return systemAllocate(keptSize(bin));
    }
    return systemAllocate(size);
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
        if (g_mode != Mode::CLASSES || !keep(block))
            systemRelease(block);
        return;
    }
    const int sizeClass = g_range.chunkClass[chunkOf(block)];
    SizeClass& owner = g_classes[sizeClass];
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    std::lock_guard<SpinLock> guard(owner.lock);
    if (g_mode == Mode::CHECKED)
        markFreed(freed, sizeClass);
    freed->next = owner.free;
    owner.free = freed;
}

void* SmallBlockHeap::reallocate(void* block, size_t size) {
    if (!block)
        return allocate(size);
    const bool held = holds(block);
    const size_t usable = held ? usableSize(block) : systemUsableSize(block);
    // A class block already large enough, and not more than twice too large, stays.
    if (held && size <= usable && size > usable / 2)
        return block;
    void* moved = allocate(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, size < usable ? size : usable);
    release(block);
    return moved;
}

size_t SmallBlockHeap::keptBytes() {
    std::lock_guard<SpinLock> guard(g_kept.lock);
    return g_kept.bytes;
}

SmallBlockHeap::Mode SmallBlockHeap::mode() {
    rangeBase();
    return g_mode;
}

} // namespace zem
