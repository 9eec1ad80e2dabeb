// The one way the front end's files reach the library: the host's CString and failure hook
// first, then the classes over the C interface.
#pragma once

#include "HostText.h"

// The shim's calls end here when the library could not finish one (out of memory, a format
// helper that failed): the front end has no way to go on, so it says why and stops.
[[noreturn]] void HostShimFailed(int status);

#define ZIDADAZARU2_SHIM_FAIL(status) HostShimFailed(status)

// The library exports classes of these same names. On Windows each module keeps its own; in an
// ELF process the library binds its calls of its own members within itself, but the program
// would still define a second class of each name beside the library's (what the compiler
// emits out of line is even exported). A namespace of the front end's keeps the two apart (as
// HostText.h does for CString); the using-declarations keep the host's code as written for
// the classes.
#define ZIDADAZARU2_SHIM_NAMESPACE frontend

#include <ziDadazAru2Shim.h>

using frontend::CStockKey2;
using frontend::CStockkeyPoolMgr2;
