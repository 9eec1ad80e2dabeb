// The four functions of the quote proxy library DAZedud, which registers symbol lists for
// quoting. They are plain C functions imported by name, so a host can put its own proxy
// library in place of the stand-in that ships with this one. Texts are zero-terminated
// 8-bit symbol lists separated by ",".
#pragma once

#include "platform/WinTypes.h"

#if defined(_WIN32)
#if defined(DAZEDUD_BUILDING)
#define DAZEDUD_API __declspec(dllexport)
#else
#define DAZEDUD_API __declspec(dllimport)
#endif
#else
#define DAZEDUD_API __attribute__((visibility("default")))
#endif

extern "C" {

// Registers a list for quoting and gives its list number.
DAZEDUD_API DWORD ZQAddQuote(const char* symbolList, int flag, int mode);
// Replaces the symbols of a registered list; nonzero when the proxy took the new list.
DAZEDUD_API int ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag, int mode);
// Ends a registered list.
DAZEDUD_API void ZQRemoveQuote(DWORD listNumber, int mode1, int mode2);
// Asks for a data update of the listed symbols.
DAZEDUD_API void ZQUpdateData(const char* symbolList, int value, const char* extra);
}
