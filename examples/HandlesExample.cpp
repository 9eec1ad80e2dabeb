// The README's host example once more, with the handles: two windows share one tick series, a
// renewal keeps it, and every use and series is given back by the handles' destructors. The
// program runs it over the in-memory service and fails (exit 1) when what it shows does not
// hold. The README's code block is the marked region, word for word (examples/check-docs.py).
#include <cstdio>
#include <vector>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"

// [example: handles]
#include <handles/PoolHandles.h> // the handles (ziDadazAru2::handles)
#include <ziDadazAru2.h>

struct Shown {
    CString price, tick;
};

// Windows over one symbol; the service and the format helper are the host's own.
Shown ShowSymbol(VUZorodir::IVUZorodir* service, VUZorodir::IFormatHelper* format) {
    CStockkeyPoolMgr2 pool(64);            // keep up to 64 unused stock keys for reuse
    pool.Init(service);                    // the service must outlive the pool
    zihandles::CPoolHandles handles(pool); // after the pool: destroyed before it

    zihandles::CSymbolHandle use = handles.Use("2330");          // a window opens: one use
    zihandles::CTickHandle ticks = handles.Subscribe("2330", 1); // and tick series 1
    if (!use || !ticks)
        return Shown(); // Why() says which call refused
    {
        zihandles::CTickHandle other = handles.Subscribe("2330", 1); // a second window: no call
    } // its share goes; the series stays for the first window

    Shown shown;
    shown.price = use.StockKey()->GetPriceFieldString(format, 1); // fetched by symbol each time
    handles.Renew("2330"); // a new stock key, the series subscribed on it again

    // The host passes the service's notifications to the stock key, here one tick record:
    CStockKey2* key = use.StockKey(); // the new one: never keep it across calls
    VUZorodir::RTDataArgs record = {1, 59900, 12};
    std::vector<VUZorodir::RTDataArgs*> applied;
    key->OnSymbolTickNotify(&record, 1, applied);
    shown.tick = key->GetTickPriceFieldString(format, 1, 0, 0, 0, 0);
    return shown;
} // the handles give back the series and the use, then the pool every service reference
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
    // One subscription for both windows on each stock key, the renewed one's too.
    if (service.Calls(zimem::Op::AddTickRef) != 2 || service.Calls(zimem::Op::RemoveTickRef) != 1) {
        std::fprintf(stderr, "FAILED: expected 2 AddTickRef and 1 RemoveTickRef\n");
        ++failures;
    }
    if (!service.Balanced()) {
        std::fprintf(stderr, "FAILED: %s", service.Report().c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
