// The classes' side.
#include <cstring>
#include <vector>

#include <ziDadazAru2.h>

#include "bench/shimcost/ShimCost.h"

namespace classside {
#include "bench/shimcost/Calls.inc"
} // namespace classside

namespace shimcost {

bool RunThroughClasses(zimem::CMemService& service, const char* call, long count) {
    return classside::Run(service, call, count);
}

} // namespace shimcost
