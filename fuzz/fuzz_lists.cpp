// Symbol lists of any content through the pool's list operations: CheckStockkey,
// AddPoolStockKeys, and a quote list added, updated and removed. Each pool's use counts
// are compared with the same lists split and counted over std::string, and the service's
// ledger must balance once the pools are gone.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/soak/PlainText.h"

namespace {

using plaintext::Tokens;

typedef std::map<std::string, int> Counts;

void Expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "lists: %s\n", what);
        std::abort();
    }
}

Counts Books(const CStockkeyPoolMgr2& pool) {
    Counts counts;
    for (const PoolEntryView& entry : CPoolInspector(pool).Entries())
        counts[entry.strSymbol] = entry.nUseCount;
    return counts;
}

void Add(Counts& counts, const std::string& token) {
    if (!token.empty())
        ++counts[token];
}

void Del(Counts& counts, const std::string& token) {
    auto found = counts.find(token);
    if (found != counts.end() && --found->second <= 0)
        counts.erase(found);
}

// What the list operations do to the use counts; tokens are exact texts, so a zero byte
// ends a token where the CString made from it ends.
std::string Cut(const std::string& list) {
    return list.substr(0, list.find('\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string first = Cut(input.Text(512, '\n'));
    const std::string second = Cut(input.Text(512, '\n'));
    const std::string third = Cut(input.Text(512, '\n'));
    const int maxSize = input.Byte() % 3;
    zqproxy::Reset();
    zimem::CMemService service;
    for (const char* id : {"A", "B", "C.X", " A", "A "})
        service.AddSymbol(id, "Text");
    {
        // A quote list added, then updated to the second list.
        CStockkeyPoolMgr2 pool(maxSize);
        pool.Init(&service);
        Counts expected;
        const unsigned long number = pool.AddQuoteListWithData(first.c_str(), true, false);
        for (const std::string& token : Tokens(first))
            Add(expected, token);
        Expect(Books(pool) == expected, "use counts after AddQuoteListWithData");
        Expect(pool.UpdateQuoteListWithData(number, second.c_str(), false, true),
               "UpdateQuoteListWithData of a registered list");
        const std::vector<std::string> newTokens = Tokens(second);
        // A symbol holds one use for each time the list names it.
        expected.clear();
        for (const std::string& token : newTokens)
            Add(expected, token);
        Expect(Books(pool) == expected, "use counts after UpdateQuoteListWithData");
        bool allGiven = true;
        for (const std::string& token : newTokens) {
            allGiven = allGiven && !token.empty();
            Del(expected, token);
        }
        Expect(pool.RemoveQuoteListWithData(number) == allGiven, "RemoveQuoteListWithData");
        Expect(Books(pool) == expected, "use counts after RemoveQuoteListWithData");
        Expect(!pool.RemoveQuoteListWithData(number), "a removed list is gone");
        Expect(CPoolInspector(pool).QuoteLists().empty(), "no quote list left");
    }
    {
        // A batch add, then CheckStockkey, which adds only what has no entry yet.
        CStockkeyPoolMgr2 pool(maxSize);
        pool.Init(&service);
        Counts expected;
        bool all = true;
        for (const std::string& token : Tokens(third)) {
            all = all && !token.empty();
            Add(expected, token);
        }
        Expect(pool.AddPoolStockKeys(third.c_str(), true) == all, "AddPoolStockKeys");
        pool.CheckStockkey(first.c_str(), false);
        for (const std::string& token : Tokens(first)) {
            if (!token.empty() && !expected.count(token))
                expected[token] = 1;
        }
        Expect(Books(pool) == expected, "use counts after CheckStockkey");
        pool.UpdateStocksData(7, second.c_str());
        Expect(zqproxy::Lists().empty(), "the batch list is unregistered again");
    }
    Expect(service.Balanced(), "the ledger balances");
    return 0;
}
