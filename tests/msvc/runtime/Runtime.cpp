// What an MSVC-ABI program or DLL built without Microsoft's C runtime needs from one: the
// functions clang calls on its own (the memory functions, _purecall, and _fltused's
// presence when floating point is used), abort, and the heap behind operator new. Out of
// memory ends the process: the hosts are built without exceptions, so nothing could be
// thrown. Compiled with -fno-builtin, so that the loops below stay loops rather than
// becoming calls of the functions they define.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Kernel32.h"

extern "C" {

// Its presence tells the linker that floating point is used; the value is never read.
int _fltused = 0;

void abort() {
    ExitProcess(3);
}

// A pure virtual function called during construction or destruction.
int __cdecl _purecall() {
    abort();
}

void* memcpy(void* to, const void* from, size_t count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    while (count-- > 0)
        *out++ = *in++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    const unsigned char* in = static_cast<const unsigned char*>(from);
    if (out < in) {
        while (count-- > 0)
            *out++ = *in++;
    } else {
        while (count-- > 0)
            out[count] = in[count];
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    unsigned char* out = static_cast<unsigned char*>(to);
    while (count-- > 0)
        *out++ = static_cast<unsigned char>(value);
    return to;
}

int memcmp(const void* left, const void* right, size_t count) {
    const unsigned char* one = static_cast<const unsigned char*>(left);
    const unsigned char* two = static_cast<const unsigned char*>(right);
    for (; count > 0; --count, ++one, ++two) {
        if (*one != *two)
            return *one < *two ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* block, int value, size_t count) {
    const unsigned char* at = static_cast<const unsigned char*>(block);
    for (; count > 0; --count, ++at) {
        if (*at == static_cast<unsigned char>(value))
            return const_cast<unsigned char*>(at);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

int strcmp(const char* left, const char* right) {
    const unsigned char* one = reinterpret_cast<const unsigned char*>(left);
    const unsigned char* two = reinterpret_cast<const unsigned char*>(right);
    while (*one != '\0' && *one == *two) {
        ++one;
        ++two;
    }
    return *one == *two ? 0 : (*one < *two ? -1 : 1);
}

} // extern "C"

const std::nothrow_t std::nothrow = std::nothrow_t();

namespace {

void* Allocate(size_t size) noexcept {
    return HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
}

void Free(void* block) noexcept {
    if (block)
        HeapFree(GetProcessHeap(), 0, block);
}

void* AllocateOrEnd(size_t size) {
    void* block = Allocate(size);
    if (!block)
        abort();
    return block;
}

} // namespace

void* operator new(size_t size) {
    return AllocateOrEnd(size);
}
void* operator new[](size_t size) {
    return AllocateOrEnd(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Free(block);
}
void operator delete[](void* block) noexcept {
    Free(block);
}
void operator delete(void* block, size_t) noexcept {
    Free(block);
}
void operator delete[](void* block, size_t) noexcept {
    Free(block);
}
