// A handle that outlives its layer (zihandles::CPoolHandles) breaks the layer's contract: it
// would give back through freed books when it goes. A checked build stops as the layer is
// destroyed, naming the handle; an unchecked build checks nothing, so these skip there.
#include <functional>

#include <gtest/gtest.h>

#include "handles/PoolHandles.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "tests/CheckedBuild.h"

namespace {

using zihandles::CPoolHandles;

struct Outliving {
    const char* what;
    // Takes a handle that is never destroyed; whether the layer gave it.
    std::function<bool(CPoolHandles&)> leak;
    const char* stop;
};

const Outliving kOutliving[] = {
    {"a use", [](CPoolHandles& h) { return bool(*new zihandles::CSymbolHandle(h.Use("A"))); },
     "a symbol handle of A outlives its layer"},
    {"a tick series",
     [](CPoolHandles& h) { return bool(*new zihandles::CTickHandle(h.Subscribe("A", 1))); },
     "a tick handle of A, series 1, outlives its layer"},
    {"K-line data",
     [](CPoolHandles& h) { return bool(*new zihandles::CKDataHandle(h.ReferenceKData("B", 5))); },
     "a K-line handle of B, series 5, outlives its layer"},
};

TEST(HandleOutlivesItsLayerTest, TheLayerStopsNamingTheHandle) {
    SKIP_UNLESS_CHECKED();
    for (const Outliving& outliving : kOutliving) {
        SCOPED_TRACE(outliving.what);
        EXPECT_DEATH(
            {
                zimem::CMemService service;
                service.AddSymbol("A", "Alpha", 2);
                service.AddSymbol("B", "Beta", 2);
                CStockkeyPoolMgr2 pool(4);
                pool.Init(&service);
                auto* handles = new CPoolHandles(pool);
                if (outliving.leak(*handles))
                    delete handles;
            },
            outliving.stop);
    }
}

} // namespace
