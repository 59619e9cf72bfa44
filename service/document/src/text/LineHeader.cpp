#include "corvel/document/LineHeader.h"

#include "zem/base/Allocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace corvel {

namespace {

// Parser blocks are many and small (one per line, mostly under a hundred bytes), made and
// freed by the thousand at every first parse: they come from fixed-size allocators of a
// few sizes instead of from the heap one by one. Each block carries its size class in the
// eight bytes before it, which keep it aligned.
constexpr size_t PREFIX = 8;
constexpr size_t CLASS_STEP = 32;
constexpr size_t CLASSES = 8; // blocks of up to 256 bytes; larger ones come from the heap
constexpr uint32_t FROM_HEAP = 0xFFFFFFFFu;

template <size_t SizeClass> struct ClassPool {
    typedef zem::TAllocator<PREFIX + (SizeClass + 1) * CLASS_STEP, 256, 2> Records;
    // Never destroyed: a document freed while the program ends still gives its blocks back.
    static Records& records() {
        static Records* pool = new Records();
        return *pool;
    }
    static void* allocate() { return records().allocate(); }
    static void free(void* raw) { records().free(raw); }
};

typedef void* (*Allocate)();
typedef void (*Free)(void*);
const Allocate ALLOCATE[CLASSES] = {&ClassPool<0>::allocate, &ClassPool<1>::allocate, &ClassPool<2>::allocate,
                                    &ClassPool<3>::allocate, &ClassPool<4>::allocate, &ClassPool<5>::allocate,
                                    &ClassPool<6>::allocate, &ClassPool<7>::allocate};
const Free FREE[CLASSES] = {&ClassPool<0>::free, &ClassPool<1>::free, &ClassPool<2>::free, &ClassPool<3>::free,
                            &ClassPool<4>::free, &ClassPool<5>::free, &ClassPool<6>::free, &ClassPool<7>::free};

} // namespace

uint8_t* allocateParserBlock(size_t bytes) {
    const uint32_t sizeClass = bytes > CLASS_STEP * CLASSES ? FROM_HEAP
                               : bytes == 0                 ? 0
                                                            : static_cast<uint32_t>((bytes - 1) / CLASS_STEP);
    uint8_t* raw = nullptr;
    try {
        raw = static_cast<uint8_t*>(sizeClass == FROM_HEAP ? std::malloc(bytes + PREFIX) : ALLOCATE[sizeClass]());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!raw)
        return nullptr;
    *reinterpret_cast<uint32_t*>(raw) = sizeClass;
    return raw + PREFIX;
}

void freeParserBlock(uint8_t* block) {
    if (!block)
        return;
    uint8_t* raw = block - PREFIX;
    const uint32_t sizeClass = *reinterpret_cast<const uint32_t*>(raw);
    if (sizeClass == FROM_HEAP)
        std::free(raw);
    else
        FREE[sizeClass](raw);
}

void moveParserRuns(uint8_t* block, int32_t column, int32_t count) {
    if (!block || count == 0 || column < 0)
        return;
    // The parser records no run at or past the last column a run holds.
    constexpr int32_t NO_COLUMN = 0xFFFF;
    ParserBlockHeader* header = reinterpret_cast<ParserBlockHeader*>(block);
    ScopeRun* runs = reinterpret_cast<ScopeRun*>(block + header->runsOffset);
    const size_t runCount = (header->endStateOffset - header->runsOffset) / sizeof(ScopeRun);
    const int32_t removedEnd = count < 0 ? column - count : column;
    // The runs at or before the column stay as they are: a line edited at many places in
    // turn (a replace of every match) would otherwise walk them all at each.
    const size_t first = static_cast<size_t>(
        std::upper_bound(runs, runs + runCount, column, [](int32_t c, const ScopeRun& run) { return c < run.column; }) -
        runs);
    size_t kept = first;
    for (size_t i = first; i < runCount; ++i) {
        const int32_t at = runs[i].column;
        int32_t moved = at;
        if (count > 0 && at > column)
            moved = at + count;
        else if (count < 0 && at > column)
            moved = at < removedEnd ? column : at + count;
        if (moved >= NO_COLUMN)
            break;
        const ScopeRun run{static_cast<uint16_t>(moved), runs[i].scope};
        // Runs the removal brought to one column: the last holds for the text after it.
        if (kept > 0 && runs[kept - 1].column == run.column)
            --kept;
        // A run that now follows one of its own scope says nothing.
        if (kept > 0 && runs[kept - 1].scope == run.scope)
            continue;
        runs[kept++] = run;
    }
    if (kept == runCount)
        return;
    // The end state follows the runs.
    const uint32_t endState = header->runsOffset + static_cast<uint32_t>(kept * sizeof(ScopeRun));
    std::memmove(block + endState, block + header->endStateOffset, header->endStateSize);
    header->endStateOffset = endState;
}

ColumnSpan changedColumns(const ScopeRun* before, size_t beforeCount, const ScopeRun* after, size_t afterCount) {
    // Both lists walked together, one stretch between two run starts of either at a time.
    ColumnSpan changed = ColumnSpan::none();
    size_t i = 0;
    size_t j = 0;
    uint16_t was = 0;
    uint16_t is = 0;
    int32_t at = 0;
    for (;;) {
        while (i < beforeCount && before[i].column <= at)
            was = before[i++].scope;
        while (j < afterCount && after[j].column <= at)
            is = after[j++].scope;
        const int32_t next = std::min(i < beforeCount ? int32_t(before[i].column) : INT32_MAX,
                                      j < afterCount ? int32_t(after[j].column) : INT32_MAX);
        if (was != is) {
            if (changed.empty())
                changed.first = at;
            changed.end = next;
        }
        if (next == INT32_MAX)
            return changed;
        at = next;
    }
}

void LineHeader::clear() {
    freeParserBlock(parserBlock);
    parserBlock = nullptr;
    markerSet = 0;
    flags = 0;
}

} // namespace corvel
