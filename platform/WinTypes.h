/// \file
/// The Windows integer types that the library's signatures use. On Windows they are the
/// platform's own; elsewhere they keep the Windows widths (32 bits, LONG_PTR pointer-sized),
/// so behaviour does not change where `long` has 64 bits.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// Declared here rather than taken from the SDK's headers, so that a host's compiler needs no
// SDK to read ours; a host that also includes the SDK's headers redeclares the same types.
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef long LONG;
typedef int BOOL;
#if defined(_WIN64)
typedef long long LONG_PTR;
#else
typedef long LONG_PTR;
#endif
#else
/// Unsigned 32-bit: list numbers.
typedef std::uint32_t DWORD;
/// Unsigned `int`: message numbers.
typedef unsigned int UINT;
/// Signed 32-bit: what the Windows signatures type `long`.
typedef std::int32_t LONG;
/// A 32-bit truth value: TRUE or FALSE.
typedef std::int32_t BOOL;
/// A signed integer as wide as a pointer: an address passed as a number.
typedef std::intptr_t LONG_PTR;
#endif

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4, "32-bit types");
static_assert(sizeof(LONG_PTR) == sizeof(void*), "LONG_PTR holds an address");

#ifndef TRUE
/// The BOOL for true.
#define TRUE 1
#endif
#ifndef FALSE
/// The BOOL for false.
#define FALSE 0
#endif
