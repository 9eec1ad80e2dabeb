// The simulator program's global operator new and delete: each block is charged to an
// account of CHeapAccounts (the library's, the service's or the simulator's), which is kept
// in the block's last usable byte, so that the meter costs no header. Only the program
// links this file; the test suite keeps its own allocation hooks.
#include <cstdint>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include "sim/session/HeapAccounts.h"

namespace {

using zisim::CHeapAccounts;
using zisim::HeapAccount;

void* Allocate(std::size_t size, const void* caller) {
    // The account's byte must not wrap the size: no block that large can be had anyway.
    if (size >= PTRDIFF_MAX)
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size + 1));
    if (!block)
        return nullptr;
    const std::size_t usable = malloc_usable_size(block);
    block[usable - 1] = static_cast<unsigned char>(CHeapAccounts::Allocated(usable, caller));
    return block;
}

void Free(void* pointer) {
    if (!pointer)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer);
    const std::size_t usable = malloc_usable_size(block);
    CHeapAccounts::Freed(usable, static_cast<HeapAccount>(block[usable - 1]));
    std::free(block);
}

void* AllocateOrThrow(std::size_t size, const void* caller) {
    for (;;) {
        if (void* block = Allocate(size, caller))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, __builtin_return_address(0));
}
void operator delete(void* pointer) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    Free(pointer);
}
