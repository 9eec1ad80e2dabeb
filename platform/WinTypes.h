// The Windows integer types that the library's signatures use. On Windows they are the
// platform's own; elsewhere they keep the Windows widths (32 bits, LONG_PTR pointer-sized),
// so behaviour does not change where `long` has 64 bits.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <basetsd.h>
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef long LONG;
typedef int BOOL;
#else
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef std::int32_t LONG;
typedef std::int32_t BOOL;
typedef std::intptr_t LONG_PTR;
#endif

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4, "32-bit types");
static_assert(sizeof(LONG_PTR) == sizeof(void*), "LONG_PTR holds an address");

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
