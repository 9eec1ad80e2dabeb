// The proxy host: DAZedud.dll beside the library is the MSVC-ABI one (proxy/MsvcProxy.cpp),
// and the library's MinGW DLL calls it. The host registers, updates and ends symbol lists
// through the C interface, then reads the proxy's books through its own export.
#include "HostCheck.h"
#include "HostService.h"
#include "MsvcProxy.h"

#include "ziDadazAru2C.h"

namespace {

CChecks checks;

// The counts are totals since loading and are never reset here, so each line includes the calls of
// those before it.
void Show(const char* when) {
    const MsvcProxyBooks& books = *MsvcProxyCalls();
    HostPrintf("%s: add %d, update %d, remove %d, data %d; %d lists", when, books.addQuote,
               books.updateQuote, books.removeQuote, books.updateData, books.listCount);
    for (int i = 0; i < books.listCount; ++i)
        HostPrintf(" %u \"%s\"", books.lists[i].number, books.lists[i].text);
    HostPrintf("\n");
    // With calls lost, the line just printed would be incomplete.
    checks.Equal(books.lost, 0, "calls the proxy could not keep");
}

void Lists() {
    // A reference to the proxy's own books, so the checks below see each call's effect without
    // fetching them again.
    const MsvcProxyBooks& books = *MsvcProxyCalls();
    // Declared outside the block so that it outlives the pool, which holds references to its keys,
    // and can be asked for its totals afterwards.
    host::CService service;
    {
        ZiPoolStorage storage;
        ZiPool* pool = nullptr;
        // Without a pool nothing below can run; the failure is already counted.
        if (!checks.That(ZiPool_Construct(&storage, 0, &pool) == ZI_OK, "ZiPool_Construct"))
            return;
        int ok = 0;
        // Converted to the interface first: the reinterpret_cast passes the address on unchanged,
        // so it must already be that of the IVUZorodir part.
        VUZorodir::IVUZorodir* serving = &service;
        // The return value and ok are two separate answers, and both have to be right.
        checks.That(ZiPool_Init(pool, reinterpret_cast<ZiService*>(serving), &ok) == ZI_OK &&
                        ok == 1,
                    "Init");

        // An array, not a pointer, so that sizeof first - 1 gives the 9 characters without the
        // terminator.
        const char first[] = "2330,2317";
        unsigned int number = 0;
        checks.That(ZiPool_AddQuoteListWithData(pool, first, sizeof first - 1, 1, 0, &number) ==
                        ZI_OK,
                    "AddQuoteListWithData");
        checks.Equal(books.addQuote, 1, "ZQAddQuote calls");
        checks.Equal(static_cast<int>(number), MSVC_PROXY_FIRST_LIST, "the proxy's list number");
        // Folds two arguments into one number: 1 and 1 make 11.
        checks.Equal(books.addArgs[0] * 10 + books.addArgs[1], 11, "ZQAddQuote's flag and mode");
        checks.That(books.listCount == 1 && std::strcmp(books.lists[0].text, first) == 0,
                    "the list registered at the proxy");
        // One key for each of the two symbols in the list.
        checks.Equal(service.Books().keysGiven, 2, "keys bound for the list");
        Show("added");

        const char second[] = "2317,2454";
        checks.That(ZiPool_UpdateQuoteListWithData(pool, number, second, sizeof second - 1, 0, 0,
                                                   &ok) == ZI_OK &&
                        ok == 1,
                    "UpdateQuoteListWithData");
        checks.Equal(books.updateQuote, 1, "ZQUpdateQuote calls");
        // A flag of 0 and a mode of 1 fold to 1.
        checks.Equal(books.updateArgs[0] * 10 + books.updateArgs[1], 1,
                     "ZQUpdateQuote's flag and mode");
        // Still one list: the update must replace the text under the same number, not register a
        // second list.
        checks.That(books.listCount == 1 && std::strcmp(books.lists[0].text, second) == 0,
                    "the list updated at the proxy");
        Show("updated");

        // Its result is not looked at; the proxy's books show whether the call arrived and with
        // what.
        ZiPool_UpdateStocksData(pool, 42, "2454", 4);
        checks.Equal(books.updateData, 1, "ZQUpdateData calls");
        checks.Same(books.dataText, "2454", "ZQUpdateData's list");
        checks.Equal(books.dataValue, 42, "ZQUpdateData's value");
        checks.Same(books.dataExtra, "", "ZQUpdateData's extra text");

        checks.That(ZiPool_RemoveQuoteListWithData(pool, number, &ok) == ZI_OK && ok == 1,
                    "RemoveQuoteListWithData");
        checks.Equal(books.removeQuote, 1, "ZQRemoveQuote calls");
        checks.Equal(books.removeArgs[0] * 10 + books.removeArgs[1], 11, "ZQRemoveQuote's modes");
        checks.Equal(books.listCount, 0, "lists left at the proxy");
        Show("removed");

        // Registered, used and ended in one call.
        checks.That(ZiPool_AddPoolStockKeys(pool, "2330", 4, 0, &ok) == ZI_OK && ok == 1,
                    "AddPoolStockKeys");
        // The totals go on from the list above, so one more add and one more remove make 2 and 2,
        // folded to 22.
        checks.Equal(books.addQuote * 10 + books.removeQuote, 22, "ZQAddQuote and ZQRemoveQuote");
        checks.Equal(books.listCount, 0, "lists left after AddPoolStockKeys");
        Show("added and ended");
        // Must come before storage leaves the block and before the service's totals are read.
        ZiPool_Destruct(pool);
    }
    // The pool is gone, so what it held must be back: a count left here is a reference never
    // released, and a fault below may be one released twice.
    checks.Equal(service.Books().outstanding, 0, "service references outstanding");
    checks.Equal(service.Books().faults, 0, "service faults");
}

} // namespace

int HostMain() {
    // The loader took this DAZedud.dll for the library's four imports; nothing called it yet.
    Show("loaded");
    // Read before Lists, so that its exact call counts can start from zero.
    const MsvcProxyBooks& books = *MsvcProxyCalls();
    checks.Equal(books.addQuote + books.updateQuote + books.removeQuote + books.updateData, 0,
                 "proxy calls before any list");
    Lists();
    HostPrintf("%s\n", checks.Status() == 0 ? "PASS" : "FAIL");
    return checks.Status();
}
