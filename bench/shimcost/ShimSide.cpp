// The shim's side, built as a host's code is, with the host's own CString (tests/shim's).
#include <cstring>
#include <vector>

#include "tests/shim/HostText.h"
#define ZIDADAZARU2_SHIM_NAMESPACE shimside
#include "ziDadazAru2Shim.h"

#include "bench/shimcost/ShimCost.h"

namespace shimside {
#include "bench/shimcost/Calls.inc"
} // namespace shimside

namespace shimcost {

bool RunThroughShim(zimem::CMemService& service, const char* call, long count) {
    return shimside::Run(service, call, count);
}

} // namespace shimcost
