// The one way the front end's files reach the library: the host's CString and failure hook
// first, then the classes over the C interface.
#pragma once

#include "HostText.h"

// The shim's calls end here when the library could not finish one (out of memory, a format
// helper that failed): the front end has no way to go on, so it says why and stops.
[[noreturn]] void HostShimFailed(int status);

#define ZIDADAZARU2_SHIM_FAIL(status) HostShimFailed(status)

// The library exports classes of these same names. In an ELF process the dynamic linker binds
// the library's own calls of their members to the executable's definitions, the shim's inline
// ones, which call back into the library without end; a namespace of the front end's keeps
// the two apart (as HostText.h does for CString), and the using-declarations keep the host's
// code as written for the classes.
#define ZIDADAZARU2_SHIM_NAMESPACE frontend

#include <ziDadazAru2Shim.h>

using frontend::CStockKey2;
using frontend::CStockkeyPoolMgr2;
