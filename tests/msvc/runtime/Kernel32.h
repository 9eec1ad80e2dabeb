// The few kernel32 functions the hosts' runtime calls, declared here: the hosts build without
// any SDK. The import libraries come from kernel32-i686.def and kernel32-x86_64.def (MinGW
// links its own).
#pragma once

#include <stddef.h>

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void* __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(void* heap, unsigned long flags, size_t size);
__declspec(dllimport) int __stdcall HeapFree(void* heap, unsigned long flags, void* block);
[[noreturn]] __declspec(dllimport) void __stdcall ExitProcess(unsigned int status);
}

// GetStdHandle's number for standard output: (DWORD)-11.
constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
