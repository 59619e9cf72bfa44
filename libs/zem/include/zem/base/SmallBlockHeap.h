// The program's heap for blocks of up to 4 KB, behind every operator new: the system heap
// costs about 200 ns a block under Wine, a tenth of a grammar compilation or a bundle load.
// Blocks come from 64 KB chunks of one size class each, inside one address range reserved
// at the first allocation; a freed block goes back to its class's list and is kept for the
// next block of that class, never to the system. Larger blocks, and every block once the
// range is used up, come from the system heap, aligned as operator new promises; those of
// up to KEPT_LARGEST are taken at one of four sizes to each doubling, and a freed one is kept
// for the next block of its size while the kept blocks hold at most KEPT_BYTES. Any thread.
//
// Memory faults: CORVEL_HEAP, read once at the first allocation, chooses how blocks are kept.
// "system" sends every block to the system heap, where the system's own tools see it; a block
// freed twice is reported there too. "checked" (the default of a build without NDEBUG) fills a
// freed block and puts a guard word into it, and checks both when the block is taken again or
// freed again: a write after free or a double free is reported with the block's class and
// address on the standard error, and the program stops.
#pragma once
#include <cstddef>

namespace zem {

class SmallBlockHeap {
public:
    enum : size_t {
        LARGEST = 4096,
        ALIGNMENT = 16,
        CHUNK = 64 * 1024,
        KEPT_LARGEST = LARGEST << 8,
        KEPT_BYTES = (sizeof(void*) == 8 ? 16 : 8) << 20,
    };
    enum class Mode { CLASSES, CHECKED, SYSTEM };

    // Null only when the system has no memory left; a block of 0 bytes is a block.
    static void* allocate(size_t size);
    // A block from allocate, or null.
    static void release(void* block);
    // As C's realloc: the block (from allocate, or null) grown or shrunk to `size` bytes,
    // its contents kept up to the smaller size, possibly moved; null when there is no
    // memory, the block then left as it was.
    static void* reallocate(void* block, size_t size);

    // Whether the block came from a size class rather than from malloc.
    static bool holds(const void* block);
    // The bytes a block from a size class can hold: its class's size; 0 for others.
    static size_t usableSize(const void* block);
    // The bytes of the freed blocks past the largest class kept for the next ones.
    static size_t keptBytes();
    // How blocks are kept in this run (settled by the first allocation).
    static Mode mode();
};

} // namespace zem
