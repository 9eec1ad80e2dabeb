// The README's host example as a program: the host function below runs over the in-memory
// service, and the program fails (exit 1) when what it shows does not hold. The README's code
// block is the marked region, word for word (examples/check-docs.py).
#include <cstdio>
#include <vector>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"

// [example: host]
#include <ziDadazAru2.h> // everything a host needs

struct Shown {
    CString price, tick;
};

// One window over one symbol; the service and the format helper are the host's own.
Shown ShowSymbol(VUZorodir::IVUZorodir* service, VUZorodir::IFormatHelper* format) {
    CStockkeyPoolMgr2 pool(64); // keep up to 64 unused stock keys for reuse
    pool.Init(service);         // the service must outlive the pool and its stock keys

    if (!pool.AddPoolStockKey("2330", false, false)) // a window opens: one use
        return Shown();
    CStockKey2* key = pool.GetPoolStockKey("2330"); // never delete it
    key->RefTickID(1);                              // subscribe tick series 1

    Shown shown;
    shown.price = key->GetPriceFieldString(format, 1); // "--" for no price, "" for no quote
    // The host passes the service's notifications on, here one record of tick series 1:
    VUZorodir::RTDataArgs record = {1, 59900, 12};
    std::vector<VUZorodir::RTDataArgs*> applied;
    key->OnSymbolTickNotify(&record, 1, applied);
    shown.tick = key->GetTickPriceFieldString(format, 1, 0, 0, 0, 0);

    key->UnrefTickID(1);          // the window closes
    pool.DelPoolStockKey("2330"); // use given back; the stock key goes to the store
    return shown;
} // the pool's destruction gives back every service reference
// [end]

int main() {
    zimem::CMemService service;
    zimem::CMemFormatHelper format;
    service.AddSymbol("2330", "TSMC", 2); // two decimal places
    service.SetQuoteField("2330", 1, 59850);

    const Shown shown = ShowSymbol(&service, &format);
    std::printf("price %s, tick %s\n", static_cast<const char*>(shown.price),
                static_cast<const char*>(shown.tick));
    int failures = 0;
    if (shown.price != "598.50" || shown.tick != "599.00") {
        std::fprintf(stderr, "FAILED: expected price 598.50, tick 599.00\n");
        ++failures;
    }
    if (!service.Balanced()) {
        std::fprintf(stderr, "FAILED: %s", service.Report().c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
