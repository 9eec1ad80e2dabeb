/*
 * Replaces global operator new and delete with counted malloc and free, so a test can make one
 * chosen allocation throw.
 */
#include "tests/AllocationHooks.h"

#include <cstdlib>
#include <new>

namespace {

long g_nAllocations = 0;
long g_nFailAfter = -1; // -1: nothing armed

void* Allocate(std::size_t size) {
    ++g_nAllocations;
    // The countdown disarms itself: after FailAfter(2) it goes 2, 1, 0, and the third allocation
    // throws, leaving -1.
    if (g_nFailAfter >= 0 && g_nFailAfter-- == 0)
        throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace testalloc {

long Count() {
    return g_nAllocations;
}
void FailAfter(long skip) {
    g_nFailAfter = skip;
}
void Disarm() {
    g_nFailAfter = -1;
}
bool Armed() {
    return g_nFailAfter >= 0;
}

} // namespace testalloc

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
// free needs no size.
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
