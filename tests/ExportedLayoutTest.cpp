// The exported classes' sizes and alignments on each platform CI builds, pinned: a host
// built against one release's headers allocates them itself (as members, on the stack), so
// within a major version they never change (docs/PACKAGING.md, "Binary compatibility").
// A build that changes one fails here; a deliberate change is a new major version.
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"

namespace {

struct Layout {
    unsigned long stockKey, stockKeyAlign, pool, poolAlign;
};

constexpr Layout kThisRelease =
#if defined(_WIN64)
    {104, 8, 1008, 8};
#elif defined(_WIN32)
    {52, 4, 528, 8};
#elif defined(__x86_64__)
    {104, 8, 1008, 8};
#elif defined(__i386__)
    {52, 4, 512, 4};
#else
    {sizeof(CStockKey2), alignof(CStockKey2), sizeof(CStockkeyPoolMgr2),
     alignof(CStockkeyPoolMgr2)}; // a platform CI does not build: nothing pinned
#endif

static_assert(sizeof(CStockKey2) == kThisRelease.stockKey, "CStockKey2's size changed");
static_assert(alignof(CStockKey2) == kThisRelease.stockKeyAlign, "CStockKey2's alignment changed");
static_assert(sizeof(CStockkeyPoolMgr2) == kThisRelease.pool, "CStockkeyPoolMgr2's size changed");
static_assert(alignof(CStockkeyPoolMgr2) == kThisRelease.poolAlign,
              "CStockkeyPoolMgr2's alignment changed");

} // namespace
