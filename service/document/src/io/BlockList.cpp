/*
 * Stores integers in fixed-size blocks from a private heap, created with the first block, and
 * copies them into one array on request. Growing never moves values already stored.
 */
#include "corvel/document/BlockList.h"

#include "zem/base/Assert.h"
#include "zem/base/Exception.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace corvel {

void BlockList::flatten(int32_t* out, size_t capacity) const {
    if (capacity < m_size)
        throw zem::InvalidArgumentException(L"buff is too small");
    size_t copied = 0;
    for (const int32_t* block : m_blocks) {
        // Only the last block may be partly filled: if BLOCK were 4, 10 values would copy as 4, 4
        // and 2.
        const size_t count = std::min(BLOCK, m_size - copied);
        std::copy(block, block + count, out + copied);
        copied += count;
    }
    ZEM_ASSERT_MSG(copied == m_size, L"copied == m_size");
}

void BlockList::addBlock() {
    // One thread fills a list at a time.
    if (!m_heap)
        m_heap = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    void* block = m_heap ? HeapAlloc(m_heap, HEAP_NO_SERIALIZE, BLOCK * sizeof(int32_t)) : nullptr;
    if (!block)
        throw std::bad_alloc();
    m_blocks.push_back(static_cast<int32_t*>(block));
    m_current = m_blocks.back();
    m_fill = 0;
}

// Destroying the heap frees every block at once; m_fill = BLOCK then marks the absent current
// block as full.
void BlockList::clear() {
    if (m_heap)
        HeapDestroy(m_heap);
    m_heap = nullptr;
    std::vector<int32_t*>().swap(m_blocks);
    m_current = nullptr;
    m_fill = BLOCK;
    m_size = 0;
}

} // namespace corvel
