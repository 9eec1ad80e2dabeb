// A registered symbol list changed to another that shares half of it, and back: what
// UpdateQuoteListWithData costs at n symbols, and how that grows with n. Every symbol of
// both lists is registered in the pool with a use of its own (another window shows it), so
// that the update itself moves use counts and binds nothing. Per update.
#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/RegistryMarket.h"
#include "proxy/ProxyRecord.h"

namespace {

CString ListText(int first, int count) {
    CString list;
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            list += ',';
        list += CRegistryMarket::SymbolText(i).c_str();
    }
    return list;
}

void ListUpdateLib(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    // The stand-in proxy records every call with its list; start each run with none.
    zqproxy::Reset();
    CRegistryMarket market(size + size / 2, size + size / 2, false);
    CStockkeyPoolMgr2& pool = market.Pool();
    const CString first = ListText(0, size);
    const CString second = ListText(size / 2, size);
    const unsigned long number = pool.AddQuoteListWithData(first, true, true);
    bool updated = true;
    {
        CBenchMeter meter(state, market.Service(), 2);
        for (auto _ : state) {
            updated = pool.UpdateQuoteListWithData(number, second, true, true) && updated;
            updated = pool.UpdateQuoteListWithData(number, first, true, true) && updated;
        }
    }
    zibench::Check(state, updated, "every update is taken");
    zibench::Check(state, pool.RemoveQuoteListWithData(number), "the list is removed");
    zqproxy::Reset();
}

} // namespace

BENCHMARK(ListUpdateLib)->Name("list_update/lib")->Arg(500)->Arg(5000);
