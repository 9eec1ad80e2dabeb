/// \file
/// The one export macro of the library. Everything that a host links against carries
/// ZIDADAZARU2_API; everything else stays hidden (the library is built with hidden visibility).
#pragma once

/// \def ZIDADAZARU2_API
/// Marks a class or function that the library exports: `__declspec(dllexport)` while the
/// library itself is built (ZIDADAZARU2_BUILDING), `__declspec(dllimport)` in a host on
/// Windows, default visibility elsewhere, and nothing where the library is linked into the
/// program itself (ZIDADAZARU2_STATIC).
#if defined(ZIDADAZARU2_STATIC)
// Linked into the program itself (the Windows test build of the library's allocations).
#define ZIDADAZARU2_API
#elif defined(_WIN32)
#if defined(ZIDADAZARU2_BUILDING)
#define ZIDADAZARU2_API __declspec(dllexport)
#else
#define ZIDADAZARU2_API __declspec(dllimport)
#endif
#else
#define ZIDADAZARU2_API __attribute__((visibility("default")))
#endif

/// \def ZIDADAZARU2_CDECL
/// The calling convention of the library's C functions (the version functions, the C
/// interface's): `__cdecl` on Windows, whatever the host compiler's default (/Gz, /Gv), so
/// that a host built with any compiler calls them as the library defines them; nothing
/// elsewhere. ziDadazAru2C.h, which is C89 and includes none of this, defines the same.
#if !defined(ZIDADAZARU2_CDECL)
#if defined(_WIN32)
#define ZIDADAZARU2_CDECL __cdecl
#else
#define ZIDADAZARU2_CDECL
#endif
#endif
