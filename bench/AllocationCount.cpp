/*
 * Counts heap allocations by replacing the global operator new and delete for the whole program.
 * The throwing forms go to one of two helpers, which raise the count and take memory from malloc
 * or posix_memalign. Since both kinds of block go back through free, every delete form is the same
 * single call.
 */
#include "bench/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// One thread only: the benchmarks run single-threaded, and an atomic would cost every
// allocation of both sides a locked instruction.
std::size_t g_nAllocations = 0;

void* Allocate(std::size_t size) {
    ++g_nAllocations;
    // malloc(0) may return null, which would pass for a failure below, so a request for 0 bytes
    // asks for 1.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    ++g_nAllocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    void* block = nullptr;
    // posix_memalign takes no alignment below the size of a pointer, so with 8-byte pointers a
    // request for 4 becomes 8. It reports failure by a nonzero result.
    if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size ? size : 1))
        throw std::bad_alloc();
    return block;
}

} // namespace

namespace zibench {

std::size_t AllocationCount() {
    return g_nAllocations;
}

} // namespace zibench

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // Forwards to the form above, so the allocation is counted once.
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
