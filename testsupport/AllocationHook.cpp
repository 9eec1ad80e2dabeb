/*
 * Replaces the global operator new and delete so that allocations are counted and a chosen one can
 * fail. The throwing forms of new go to Allocate or AllocateAligned, which ask ShouldFail before
 * touching the heap; the nothrow forms turn the exception into null. Each form of delete must
 * release a block by the family that made it, plain or aligned. The counters and the armed failure
 * are unlocked globals that CAllocationHook reads and sets.
 */
#include "testsupport/AllocationHook.h"

#include <cstdlib>
#include <new>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Constant initializers put these values in place before any static constructor can allocate.
long g_nAllocations = 0;
long g_nFailures = 0;
long g_nSkip = -1; // -1: nothing armed
zitest::CAllocationHook::Predicate g_pPredicate = nullptr;

// Counts the allocation and says whether it must fail; a failure disarms everything.
bool ShouldFail(std::size_t size) {
    ++g_nAllocations;
    // After FailAfter(2) three allocations see 2, 1 and 0, and the third fails. The first test
    // keeps a disarmed -1 from counting down further.
    const bool bySkip = g_nSkip >= 0 && g_nSkip-- == 0;
    if (!bySkip && !(g_pPredicate && g_pPredicate(size)))
        return false;
    // Disarming comes before the caller throws, so allocations made while handling the failure are
    // not failed again.
    zitest::CAllocationHook::Disarm();
    ++g_nFailures;
    return true;
}

void* Allocate(std::size_t size) {
    if (ShouldFail(size))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (ShouldFail(size))
        throw std::bad_alloc();
    const std::size_t align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    void* block = _aligned_malloc(size ? size : 1, align);
#else
    void* block = nullptr;
    // posix_memalign rejects alignments below the pointer size, so with 8-byte pointers 4 is
    // raised to 8. It reports errors by its result, hence the explicit null.
    if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size ? size : 1))
        block = nullptr;
#endif
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Windows gives aligned blocks back through a call of their own.
void FreeAligned(void* block) {
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

// An exception leaving a noexcept function would end the program, so it is caught here.
void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace zitest {

long CAllocationHook::Count() {
    return g_nAllocations;
}

long CAllocationHook::Failures() {
    return g_nFailures;
}

void CAllocationHook::FailAfter(long skip) {
    // A predicate armed earlier stays armed.
    g_nSkip = skip;
}

void CAllocationHook::FailWhen(Predicate predicate) {
    g_pPredicate = predicate;
}

void CAllocationHook::Disarm() {
    g_nSkip = -1;
    g_pPredicate = nullptr;
}

bool CAllocationHook::Armed() {
    return g_nSkip >= 0 || g_pPredicate != nullptr;
}

} // namespace zitest

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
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
// The language calls the nothrow forms when a constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    FreeAligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    FreeAligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    FreeAligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    FreeAligned(block);
}
