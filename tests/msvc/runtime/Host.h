// What a host program gets from the runtime: its entry calls HostMain, whose result is the
// exit status, and HostPrintf writes to standard output. The same in the MSVC-ABI build
// (Entry.cpp over Runtime.cpp, no C runtime) and the MinGW build (main), so that the two
// print byte for byte the same.
#pragma once

#include <stddef.h>

// The host's program; 0 for success.
int HostMain();

// Writes `length` bytes to standard output, as they are.
extern "C" void HostWrite(const char* text, size_t length);

// printf for %d (int), %u (unsigned), %s (const char*, null printed as "(null)"), %c and %%:
// all that the hosts print, a line at a time through HostWrite.
void HostPrintf(const char* format, ...);
