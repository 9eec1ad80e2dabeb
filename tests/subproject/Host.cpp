// A host that builds the library as part of its own build: it binds a symbol through the pool
// over the in-memory service, reads a price, gives everything back, and checks that the
// library it runs with is the one its headers describe. Exits nonzero on any failure.
#include <cstdio>
#include <cstring>

#include <ziDadazAru2.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"

int main() {
    int failures = 0;
    const auto check = [&failures](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
        failures += ok ? 0 : 1;
    };
    check(ZiDadazAru2GetVersion() == ZIDADAZARU2_VERSION &&
              std::strcmp(ZiDadazAru2GetVersionString(), ZIDADAZARU2_VERSION_STRING) == 0,
          "the library is the version of its headers");

    zimem::CMemService service;
    zimem::CMemFormatHelper format;
    service.AddSymbol("2330.TW", "TSMC", 2);
    service.SetQuoteField("2330.TW", 1, 59850);
    {
        CStockkeyPoolMgr2 pool(8);
        check(pool.Init(&service), "the pool takes the service");
        check(pool.AddPoolStockKey("2330.TW", false, false), "a window takes a symbol");
        CStockKey2* key = pool.GetPoolStockKey("2330.TW");
        check(key && key->GetPriceFieldString(&format, 1) == "598.50", "the key formats a price");
        check(pool.DelPoolStockKey("2330.TW"), "the window gives the symbol back");
    }
    check(service.Balanced(), "every service reference was given back once");
    std::printf("subproject host %s: %d failures\n", ZiDadazAru2GetVersionString(), failures);
    return failures == 0 ? 0 : 1;
}
