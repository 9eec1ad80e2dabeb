// The shim's cost over the classes' own exports: the same hot-path calls made through the
// classes and through the shim (ziDadazAru2Shim.h over the C interface), on one stock key of
// the in-memory service. scripts/shim-cost counts each side's instructions under callgrind.
#pragma once

#include "memservice/MemService.h"

namespace shimcost {

// The calls measured, by name: "field" (GetField), "price" (GetPriceFieldString with a
// format helper that gives a fixed text), "lookup" (GetPoolStockKey), "tick"
// (OnSymbolTickNotify of one record).
// Each runs `count` calls on a pool of one symbol, "2330"; false for an unknown name.
bool RunThroughClasses(zimem::CMemService& service, const char* call, long count);
bool RunThroughShim(zimem::CMemService& service, const char* call, long count);

} // namespace shimcost
