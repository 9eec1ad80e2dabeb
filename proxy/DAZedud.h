/// \file
/// The four functions of the quote proxy library DAZedud, which registers symbol lists for
/// quoting. They are plain C functions imported by name, so a host can put its own proxy
/// library in place of the stand-in that ships with this one. Texts are zero-terminated
/// 8-bit symbol lists separated by ",". What the flags and the constant arguments select is
/// the proxy's business: the comments say what the library passes.
#pragma once

#include "platform/WinTypes.h"

/// \def DAZEDUD_API
/// Marks the proxy's exported functions: `__declspec(dllexport)` while DAZedud itself is
/// built (DAZEDUD_BUILDING), `__declspec(dllimport)` on Windows otherwise, default visibility
/// elsewhere.
#if defined(_WIN32)
#if defined(DAZEDUD_BUILDING)
#define DAZEDUD_API __declspec(dllexport)
#else
#define DAZEDUD_API __declspec(dllimport)
#endif
#else
#define DAZEDUD_API __attribute__((visibility("default")))
#endif

/// \def DAZEDUD_CDECL
/// The calling convention of the proxy's functions: `__cdecl` on Windows, whatever the
/// default of the compiler that builds the host or a proxy of its own (/Gz, /Gv), so that
/// every side calls them alike and they keep their plain exported names; nothing elsewhere.
#if defined(_WIN32)
#define DAZEDUD_CDECL __cdecl
#else
#define DAZEDUD_CDECL
#endif

extern "C" {

/// Registers a list for quoting and gives its list number: 0, or one the library holds a list
/// under already, fails CStockkeyPoolMgr2::AddQuoteListWithData (its comment says how).
/// `flag` is the host's `proxyFlag` as 0 or 1 (always 1 from AddPoolStockKeys); `mode` is
/// always 1.
DAZEDUD_API DWORD DAZEDUD_CDECL ZQAddQuote(const char* symbolList, int flag, int mode);
/// Replaces the symbols of a registered list; nonzero when the proxy took the new list.
/// `flag` is the host's `proxyFlag` as 0 or 1; `mode` is always 1.
DAZEDUD_API int DAZEDUD_CDECL ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag,
                                            int mode);
/// Ends a registered list. The library passes 1 as `mode1` and `mode2`.
DAZEDUD_API void DAZEDUD_CDECL ZQRemoveQuote(DWORD listNumber, int mode1, int mode2);
/// Asks for a data update of the listed symbols: `value` is the host's, passed through from
/// CStockkeyPoolMgr2::UpdateStocksData, and `extra` is always the empty text.
DAZEDUD_API void DAZEDUD_CDECL ZQUpdateData(const char* symbolList, int value, const char* extra);
}
