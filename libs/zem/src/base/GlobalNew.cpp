// Every operator new of the program takes its blocks from the small-block heap; the
// aligned forms keep the library's own.
#include "zem/base/SmallBlockHeap.h"

#include <new>

namespace {

// Turns the heap's null into the exception that a plain new must throw; size 0 still gets a block
// of its own.
void* allocateOrThrow(size_t size) {
    void* block = zem::SmallBlockHeap::allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* operator new(size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](size_t size) {
    return allocateOrThrow(size);
}
// Null is passed on as it is: an exception leaving a noexcept function would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return zem::SmallBlockHeap::allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return zem::SmallBlockHeap::allocate(size);
}

void operator delete(void* block) noexcept {
    zem::SmallBlockHeap::release(block);
}
void operator delete[](void* block) noexcept {
    zem::SmallBlockHeap::release(block);
}
// The size is not needed, since release finds a block's class from the chunk its address lies in.
void operator delete(void* block, size_t) noexcept {
    zem::SmallBlockHeap::release(block);
}
void operator delete[](void* block, size_t) noexcept {
    zem::SmallBlockHeap::release(block);
}
// The language calls this form when a constructor throws after the matching nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    zem::SmallBlockHeap::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    zem::SmallBlockHeap::release(block);
}
