#include "corvel/document/LineHeader.h"

#include "zem/thread/CriticalSection.h"

#include <cstdlib>

namespace corvel {

namespace {

// Parser blocks are many and small (one per line, mostly under a hundred bytes), made and
// freed by the thousand at every first parse: they come from a pool of a few sizes, whose
// freed blocks wait for the next line of any document, instead of from the heap one by one.
// Each block carries its size class in the eight bytes before it, which keep it aligned.
constexpr size_t PREFIX = 8;
constexpr size_t CLASS_STEP = 32;
constexpr size_t CLASSES = 8; // blocks of up to 256 bytes; larger ones come from the heap
constexpr size_t CHUNK = 64 * 1024;
constexpr uint32_t FROM_HEAP = 0xFFFFFFFFu;

struct BlockPool {
    zem::CriticalSection lock;
    uint8_t* freed[CLASSES] = {}; // chained through each block's first bytes
    uint8_t* chunk = nullptr;     // what is left of the last chunk
    size_t left = 0;
};

// Never destroyed: a document freed while the program ends still gives its blocks back.
BlockPool& blockPool() {
    static BlockPool* pool = new BlockPool();
    return *pool;
}

} // namespace

uint8_t* allocateParserBlock(size_t bytes) {
    if (bytes > CLASS_STEP * CLASSES) {
        uint8_t* raw = static_cast<uint8_t*>(std::malloc(bytes + PREFIX));
        if (!raw)
            return nullptr;
        *reinterpret_cast<uint32_t*>(raw) = FROM_HEAP;
        return raw + PREFIX;
    }
    const size_t sizeClass = bytes == 0 ? 0 : (bytes - 1) / CLASS_STEP;
    const size_t size = PREFIX + (sizeClass + 1) * CLASS_STEP;
    BlockPool& pool = blockPool();
    zem::CriticalSectionLock guard(pool.lock);
    uint8_t* block = pool.freed[sizeClass];
    if (block) {
        pool.freed[sizeClass] = *reinterpret_cast<uint8_t**>(block);
        return block;
    }
    if (pool.left < size) {
        // The rest of the last chunk is too small for this class; it stays unused.
        pool.chunk = static_cast<uint8_t*>(std::malloc(CHUNK));
        if (!pool.chunk) {
            pool.left = 0;
            return nullptr;
        }
        pool.left = CHUNK;
    }
    uint8_t* raw = pool.chunk;
    pool.chunk += size;
    pool.left -= size;
    *reinterpret_cast<uint32_t*>(raw) = static_cast<uint32_t>(sizeClass);
    return raw + PREFIX;
}

void freeParserBlock(uint8_t* block) {
    if (!block)
        return;
    const uint32_t sizeClass = *reinterpret_cast<const uint32_t*>(block - PREFIX);
    if (sizeClass == FROM_HEAP) {
        std::free(block - PREFIX);
        return;
    }
    BlockPool& pool = blockPool();
    zem::CriticalSectionLock guard(pool.lock);
    *reinterpret_cast<uint8_t**>(block) = pool.freed[sizeClass];
    pool.freed[sizeClass] = block;
}

void LineHeader::clear() {
    freeParserBlock(parserBlock);
    parserBlock = nullptr;
    delete markers;
    markers = nullptr;
    flags = 0;
}

} // namespace corvel
