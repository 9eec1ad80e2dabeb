// A host of the installed library: it binds a symbol through the pool, reads its fields,
// registers a list with the stand-in quote proxy, and gives everything back. It includes the
// headers as a host does, from the installed include folder, and exits nonzero on any failure.
#include <cstdio>

#include <ziDadazAru2.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "proxy/ProxyRecord.h"

namespace {

int g_nFailures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++g_nFailures;
}

} // namespace

int main() {
    zimem::CMemService service;
    zimem::CMemFormatHelper format;
    service.AddSymbol("2330.TW", "TSMC", 2);
    service.SetQuoteField("2330.TW", 1, 59850);
    zqproxy::Reset();
    {
        CStockkeyPoolMgr2 pool(8);
        Check(pool.Init(&service), "the pool takes the service");
        Check(pool.AddPoolStockKey("2330.TW", false, false), "a window takes a symbol");
        CStockKey2* key = pool.GetPoolStockKey("2330.TW");
        Check(key != nullptr, "the pool gives its stock key");
        if (key) {
            Check(key->GetAttrFieldString(2, -1, -1) == "TSMC", "the key reads its attributes");
            Check(key->GetPriceFieldString(&format, 1) == "598.50", "the key formats a price");
        }
        const unsigned long list = pool.AddQuoteListWithData("2330.TW,2317.TW", false, false);
        Check(list != 0 && zqproxy::Lists().count(list) == 1, "the proxy registers a list");
        Check(pool.RemoveQuoteListWithData(list) && zqproxy::Lists().empty(),
              "the proxy ends the list");
        Check(pool.DelPoolStockKey("2330.TW"), "the window gives the symbol back");
    }
    Check(service.Balanced(), "every service reference was given back once");
    std::printf("consumer: %d failures\n", g_nFailures);
    return g_nFailures == 0 ? 0 : 1;
}
