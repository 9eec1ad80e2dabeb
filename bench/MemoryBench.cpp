// The library's own heap per registered symbol: the live heap that registering n symbols in
// a pool takes, less what the same service calls made by hand take on a twin service (the
// service's own objects for each binding), over n. Measured once, not timed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/RegistryMarket.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"

namespace {

// Bytes in use on the heap, with the allocator's own headers and rounding: what the
// process pays. Zero where the C library cannot tell (then the row shows no figure).
double LiveHeap() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
#else
    return 0.0;
#endif
}

typedef std::pair<VUZorodir::IStockKey*, VUZorodir::ISymbolQuote*> Binding;

// What binding each symbol by hand takes of the heap: the service's share of a registration.
double ServiceHeap(const std::vector<std::string>& texts) {
    zimem::CMemService service;
    service.PopulateMarket(static_cast<int>(texts.size()), 1);
    std::vector<Binding> held;
    held.reserve(texts.size());
    const double before = LiveHeap();
    for (const std::string& text : texts) {
        VUZorodir::IStockKey* key = service.GetStockKey(text.c_str());
        VUZorodir::ISymbolQuote* quote = key && key->RequestQuote() ? key->GetQuote() : nullptr;
        if (quote)
            quote->Update(1);
        held.emplace_back(key, quote);
    }
    const double taken = LiveHeap() - before;
    for (const Binding& binding : held) {
        if (binding.second)
            binding.second->Release();
        if (binding.first)
            binding.first->Release();
    }
    zibench::CheckBalanced(service, "memory, by hand");
    return taken;
}

double PoolHeap(const std::vector<std::string>& texts) {
    zimem::CMemService service;
    service.PopulateMarket(static_cast<int>(texts.size()), 1);
    std::vector<CString> symbols;
    for (const std::string& text : texts)
        symbols.emplace_back(text.c_str());
    double taken = 0;
    {
        CStockkeyPoolMgr2 pool;
        pool.Init(&service);
        const double before = LiveHeap();
        bool registered = true;
        for (const CString& symbol : symbols)
            registered = pool.AddPoolStockKey(symbol, false, true) && registered;
        taken = LiveHeap() - before;
        zibench::Check(registered, "registering every symbol");
    }
    zibench::CheckBalanced(service, "memory, pool");
    return taken;
}

void MemoryLib(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::vector<std::string> texts;
    for (int i = 0; i < size; ++i)
        texts.push_back(CRegistryMarket::SymbolText(i));
    double perSymbol = 0;
    for (auto _ : state) {
        const double service = ServiceHeap(texts);
        perSymbol = (PoolHeap(texts) - service) / size;
    }
    state.counters["heap_per_symbol"] = perSymbol;
}

} // namespace

BENCHMARK(MemoryLib)
    ->Name("memory/lib")
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
