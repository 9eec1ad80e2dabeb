// The one way the front end's files reach the library: the host's CString and failure hook
// first, then the classes over the C interface.
#pragma once

#include "HostText.h"

// The shim's calls end here when the library could not finish one (out of memory, a format
// helper that failed): the front end has no way to go on, so it says why and stops.
[[noreturn]] void HostShimFailed(int status);

#define ZIDADAZARU2_SHIM_FAIL(status) HostShimFailed(status)

#include <ziDadazAru2Shim.h>
