// Symbol lists and service-wide messages, over the in-memory service and the stand-in quote
// proxy: a list registered, changed and ended, and the two messages that renew stock keys.
// The program fails (exit 1) when any step does not do what its line says.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <ziDadazAru2.h>

#include "memservice/MemMessages.h"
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
    for (const char* symbol : {"2330", "2317", "2454", "2603"})
        service.AddSymbol(symbol, symbol, 2);
    service.Symbol("2603").attr.nAttr112 = 3; // attribute field 112, which message 1 names
    zqproxy::Reset();
    {
        CStockkeyPoolMgr2 pool(8);
        pool.Init(&service);

        // A list: registered with the proxy under the number it gives, one use per symbol.
        const DWORD list = pool.AddQuoteListWithData("2330,2317,2454", false, false);
        Check(list != 0 && zqproxy::Lists()[list] == "2330,2317,2454",
              "the proxy holds the list under its number");
        CStockKey2* key2330 = pool.GetPoolStockKey("2330");
        Check(key2330 && pool.UseCount(key2330) == 1, "each symbol of the list has one use");

        // Changed: symbols it lost give their use back (to the unused store), new ones take one.
        Check(pool.UpdateQuoteListWithData(list, "2330,2603", false, false),
              "the proxy takes the changed list");
        Check(!pool.GetPoolStockKey("2317") && pool.GetPoolStockKey("2603"),
              "2317 left the registry, 2603 joined it");

        // Message 2 renews the listed symbols that are registered: a new stock key, same use.
        const std::vector<unsigned char> listed = zimem::RenewListedPayload({"2330", "9999"});
        const long bindsBefore = service.Calls(zimem::Op::GetStockKey);
        Check(pool.DoZQSDataNotify(VUZorodir::kRenewListed,
                                   reinterpret_cast<LONG_PTR>(listed.data())) == 1,
              "message 2 is handled");
        Check(service.Calls(zimem::Op::GetStockKey) == bindsBefore + 1 &&
                  pool.UseCount(pool.GetPoolStockKey("2330")) == 1,
              "2330 was bound anew and kept its use; 9999, not registered, was not");

        // Message 1 renews every entry whose attribute field 112 has the value it carries.
        const std::int16_t group = 3;
        const long renewals = service.Calls(zimem::Op::GetStockKey);
        Check(pool.DoZQSDataNotify(VUZorodir::kRenewByAttribute,
                                   reinterpret_cast<LONG_PTR>(&group)) == 1 &&
                  service.Calls(zimem::Op::GetStockKey) == renewals + 1,
              "message 1 renews 2603, the one symbol of group 3");

        Check(pool.RemoveQuoteListWithData(list) && zqproxy::Lists().empty(),
              "removing the list ends it at the proxy and gives its uses back");
        Check(!pool.GetPoolStockKey("2330"), "the list's symbols left the registry");
    }
    Check(service.Balanced(), "every service reference was given back once");
    if (!service.Balanced())
        std::fprintf(stderr, "%s", service.Report().c_str());
    return g_nFailures == 0 ? 0 : 1;
}
