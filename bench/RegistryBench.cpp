// The pool registry's hot paths, each beside the leanest code that makes the same service
// calls over a std::map keyed by std::string: a window that opens or closes on a symbol
// that is already shown (registry_hit), a window that fetches its stock key
// (registry_get), and a search by second attribute text (search). registry_miss has no
// baseline: what it shows is how the cost of binding a new symbol grows with the registry.
#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/RegistryMarket.h"
#include "stockkey/StockKey2.h"

namespace {

const int kRegistrySize = 10000;
// A symbol in the middle of the registry, so that a lookup walks the full depth of the tree.
const int kHitIndex = kRegistrySize / 2;
const int kQuoteUpdateMode = 1;

CRegistryMarket& Registry() {
    return CRegistryMarket::Shared(kRegistrySize, kRegistrySize, true);
}

// --- registry_hit: one use more and one use less of a registered symbol ---

void RegistryHitLib(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    CStockkeyPoolMgr2& pool = market.Pool();
    const CString symbol(CRegistryMarket::SymbolText(kHitIndex).c_str());
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.AddPoolStockKey(symbol, false, true));
        benchmark::DoNotOptimize(pool.DelPoolStockKey(symbol));
    }
}

void RegistryHitBase(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    CRegistryMarket::BaseMap& registry = market.Baseline();
    const std::string symbol = CRegistryMarket::SymbolText(kHitIndex);
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        CRegistryMarket::BaseMap::iterator found = registry.find(symbol);
        if (found != registry.end()) {
            ++found->second.nUses;
            found->second.pQuote->Update(kQuoteUpdateMode);
        }
        CRegistryMarket::BaseMap::iterator again = registry.find(symbol);
        if (again != registry.end())
            --again->second.nUses;
        benchmark::DoNotOptimize(again);
    }
}

// --- registry_get: the stock key of a registered symbol ---

void RegistryGetLib(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    const CStockkeyPoolMgr2& pool = market.Pool();
    const CString symbol(CRegistryMarket::SymbolText(kHitIndex).c_str());
    zibench::Check(state, pool.GetPoolStockKey(symbol) != nullptr, "the symbol is registered");
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.GetPoolStockKey(symbol));
}

void RegistryGetBase(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    const CRegistryMarket::BaseMap& registry = market.Baseline();
    const std::string symbol = CRegistryMarket::SymbolText(kHitIndex);
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        CRegistryMarket::BaseMap::const_iterator found = registry.find(symbol);
        benchmark::DoNotOptimize(found == registry.end() ? nullptr : found->second.pKey);
    }
}

// --- search: the whole registry walked for the last entry's second text; per entry ---

void SearchLib(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    const CStockkeyPoolMgr2& pool = market.Pool();
    const CString text(CRegistryMarket::SecondText(kRegistrySize - 1).c_str());
    const CString last(CRegistryMarket::SymbolText(kRegistrySize - 1).c_str());
    zibench::Check(state, pool.Search(text) == pool.GetPoolStockKey(last),
                   "the search finds the last entry");
    CBenchMeter meter(state, market.Service(), kRegistrySize);
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.Search(text));
}

bool IsTrailingSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

VUZorodir::IStockKey* BaseSearch(const CRegistryMarket::BaseMap& registry, const char* text,
                                 std::size_t length) {
    for (const auto& entry : registry) {
        const VUZorodir::StockAttr* attr = entry.second.pKey->GetAttr(0);
        if (!attr) {
            if (std::strcmp(text, "UnDefine") == 0)
                return entry.second.pKey;
            continue;
        }
        std::size_t size = strnlen(attr->szText2, sizeof attr->szText2);
        while (size > 0 && IsTrailingSpace(attr->szText2[size - 1]))
            --size;
        if (size == length && std::memcmp(attr->szText2, text, size) == 0)
            return entry.second.pKey;
    }
    return nullptr;
}

void SearchBase(benchmark::State& state) {
    CRegistryMarket& market = Registry();
    const CRegistryMarket::BaseMap& registry = market.Baseline();
    const std::string text = CRegistryMarket::SecondText(kRegistrySize - 1);
    zibench::Check(
        state, BaseSearch(registry, text.c_str(), text.size()) == registry.rbegin()->second.pKey,
        "the search finds the last entry");
    CBenchMeter meter(state, market.Service(), kRegistrySize);
    for (auto _ : state)
        benchmark::DoNotOptimize(BaseSearch(registry, text.c_str(), text.size()));
}

// --- registry_miss: a symbol bound, registered, given back and dropped (maximum 0) ---

void RegistryMissLib(benchmark::State& state) {
    const int registered = static_cast<int>(state.range(0));
    CRegistryMarket& market = CRegistryMarket::Shared(registered + 1, registered, false);
    CStockkeyPoolMgr2& pool = market.Pool();
    const CString symbol(CRegistryMarket::SymbolText(registered).c_str());
    zibench::Check(state, pool.GetMaxUnusedPoolSize() == 0 && !pool.GetPoolStockKey(symbol),
                   "the symbol is unregistered and the unused store keeps nothing");
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.AddPoolStockKey(symbol, false, true));
        benchmark::DoNotOptimize(pool.DelPoolStockKey(symbol));
    }
}

} // namespace

BENCHMARK(RegistryHitLib)->Name("registry_hit/lib");
BENCHMARK(RegistryHitBase)->Name("registry_hit/base");
BENCHMARK(RegistryGetLib)->Name("registry_get/lib");
BENCHMARK(RegistryGetBase)->Name("registry_get/base");
BENCHMARK(SearchLib)->Name("search/lib");
BENCHMARK(SearchBase)->Name("search/base");
BENCHMARK(RegistryMissLib)->Name("registry_miss/lib")->Arg(1000)->Arg(100000);
