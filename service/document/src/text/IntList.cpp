/*
 * Keeps a growable array of 32-bit integers, on the heap while small and in pages straight from
 * the system once it takes 256 KiB. reallocate chooses between the two, and m_fromSystem remembers
 * the choice so that release frees the block the same way. insertRoom and erase open and close
 * room in the middle, while releaseSpare hands back pages without moving the entries.
 */
#include "corvel/document/IntList.h"

#include "zem/base/Assert.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <utility>

namespace corvel {

namespace {

// Below this the system's 64 KiB allocation granularity would waste address space.
const size_t SYSTEM_THRESHOLD = 256 * 1024;
const int32_t PAGE_ENTRIES = 4096 / sizeof(int32_t);

bool fromSystem(int32_t capacity) {
    return static_cast<size_t>(capacity) * sizeof(int32_t) >= SYSTEM_THRESHOLD;
}

void release(int32_t* items, bool system) {
    if (system)
        VirtualFree(items, 0, MEM_RELEASE);
    else
        delete[] items;
}

} // namespace

IntList::IntList(int32_t capacity) {
    reallocate(capacity);
}

IntList::~IntList() {
    release(m_items, m_fromSystem);
}

// A capacity below m_size cuts off the last entries. The new block is obtained first, so a failed
// allocation leaves the list as it was.
void IntList::reallocate(int32_t capacity) {
    ZEM_ASSERT(capacity >= 0);
    int32_t* items = nullptr;
    const bool system = fromSystem(capacity);
    if (system) {
        // Committed, not written: the pages cost nothing until an entry lands on them.
        items = static_cast<int32_t*>(VirtualAlloc(nullptr, static_cast<size_t>(capacity) * sizeof(int32_t),
                                                   MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (items == nullptr)
            throw std::bad_alloc();
    } else if (capacity > 0) {
        items = new int32_t[capacity];
    }
    if (m_size > capacity)
        m_size = capacity;
    if (m_size > 0)
        std::memcpy(items, m_items, m_size * sizeof(int32_t));
    release(m_items, m_fromSystem);
    m_items = items;
    m_capacity = capacity;
    m_fromSystem = system;
}

void IntList::releaseSpare(int32_t keep) {
    if (!m_fromSystem)
        return;
    const int64_t wanted = int64_t(m_size) + (keep > 0 ? keep : 0);
    // Only whole pages can be given back, so the count is rounded up to a multiple of 1024
    // entries: 70000 wanted entries keep 70656.
    const int64_t kept = (wanted + PAGE_ENTRIES - 1) / PAGE_ENTRIES * PAGE_ENTRIES;
    if (kept >= m_capacity)
        return;
    // The address range stays reserved. The lower capacity makes later growth go through
    // reallocate instead of touching decommitted pages.
    if (VirtualFree(m_items + kept, static_cast<size_t>(m_capacity - kept) * sizeof(int32_t), MEM_DECOMMIT))
        m_capacity = static_cast<int32_t>(kept);
}

void IntList::swap(IntList& other) {
    std::swap(m_items, other.m_items);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_fromSystem, other.m_fromSystem);
}

void IntList::append(int32_t value) {
    insertRoom(m_size, 1);
    m_items[m_size - 1] = value;
}

// The opened entries hold leftovers until the caller fills them.
void IntList::insertRoom(int32_t index, int32_t count) {
    ZEM_ASSERT(index >= 0 && index <= m_size && count >= 0);
    if (m_size + count > m_capacity)
        reallocate(roundUp(m_size + count));
    if (m_size > index)
        std::memmove(m_items + index + count, m_items + index, (m_size - index) * sizeof(int32_t));
    m_size += count;
}

void IntList::erase(int32_t index, int32_t count) {
    ZEM_ASSERT(index >= 0 && count >= 0 && index + count <= m_size);
    if (m_size > index + count)
        std::memmove(m_items + index, m_items + index + count, (m_size - index - count) * sizeof(int32_t));
    m_size -= count;
    int32_t capacity = m_capacity;
    // Capacity comes down in whole steps, and only until the spare is within SLACK.
    while (capacity - m_size > SLACK)
        capacity -= STEP;
    if (capacity != m_capacity)
        reallocate(capacity);
}

} // namespace corvel
