// A list of int32 values collected in blocks of 256, so that a growing list never copies
// what it already holds; flattened once when complete. The blocks come from a heap of the
// list's own, given back whole when the list is cleared: a load collects a line start per
// line, megabytes of small blocks that the process heap would keep once they are freed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvel {

class BlockList {
public:
    static constexpr size_t BLOCK = 256;

    BlockList() = default;
    ~BlockList() { clear(); }
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    void append(int32_t value) {
        if (m_fill == BLOCK)
            addBlock();
        m_current[m_fill++] = value;
        ++m_size;
    }
    size_t size() const { return m_size; }
    // Throws InvalidArgumentException "buff is too small" when capacity < size().
    void flatten(int32_t* out, size_t capacity) const;
    // Empties the list and gives its memory back.
    void clear();

private:
    // Throws std::bad_alloc when there is no memory for it.
    void addBlock();

    void* m_heap = nullptr; // the blocks' heap, made with the first block
    std::vector<int32_t*> m_blocks;
    int32_t* m_current = nullptr; // the last block
    size_t m_fill = BLOCK;        // entries used in the last block, 0 < m_fill <= BLOCK once one exists
    size_t m_size = 0;
};

} // namespace corvel
