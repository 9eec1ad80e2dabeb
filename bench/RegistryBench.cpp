// The pool registry's hot paths at 1,000 to 1,000,000 registered symbols, each beside the
// leanest code that makes the same service calls over a hash map from symbol text (see
// RegistryMarket.h): a window that fetches its stock key (registry_get), one that opens or
// closes on a symbol already shown (registry_hit), one that opens on a symbol nobody shows
// (registry_miss, which binds it through the service and lets it go), and a search by
// second attribute text (search).
//
// Lookups are of symbols drawn at random over the registered ones, as windows open over a
// whole market ("random"), or of one symbol over and over ("hot"); misses are drawn over the
// unregistered symbols, which lie all over the key space ("spread").
//
// The lookup baselines run over each map the build has: std::unordered_map ("base", the
// targets' reference) and the open-addressing maps ("absl", "boost"), the best known lookup.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/PairTimer.h"
#include "bench/RegistryMarket.h"
#include "bench/SymbolSequence.h"
#include "stockkey/StockKey2.h"

namespace {

const int kSizes[] = {1000, 10000, 100000, 1000000};
const int kSearchSizes[] = {1000, 10000};
const int kQuoteUpdateMode = 1;
// Misses of each side per timed batch of registry_miss/pair: 0.3 to 5 ms, so that reading
// the clock costs nothing beside them.
const int kMissesPerBatch = 1000;

enum class Draw { Random, Hot, Miss };

// One sequence per size and kind of draw, made once for every run.
const CSymbolSequence& Sequence(CRegistryMarket& market, Draw draw) {
    static std::map<std::tuple<int, Draw>, std::unique_ptr<CSymbolSequence>> made;
    std::unique_ptr<CSymbolSequence>& sequence = made[std::make_tuple(market.Registered(), draw)];
    if (sequence)
        return *sequence;
    if (draw == Draw::Hot)
        sequence.reset(new CSymbolSequence(
            CSymbolSequence::Hot(CRegistryMarket::SymbolText(market.Registered() / 2))));
    else if (draw == Draw::Random)
        sequence.reset(new CSymbolSequence(
            CSymbolSequence::Random(market.Registered(), CRegistryMarket::SymbolText, 7)));
    else
        sequence.reset(new CSymbolSequence(CSymbolSequence::Random(
            market.Misses(), [&market](int i) { return market.MissTextAt(i); }, 11)));
    return *sequence;
}

CRegistryMarket& Market(const benchmark::State& state) {
    return CRegistryMarket::Shared(static_cast<int>(state.range(0)));
}

// --- registry_get: the stock key of a registered symbol ---

void RegistryGetLib(benchmark::State& state, Draw draw) {
    CRegistryMarket& market = Market(state);
    const CStockkeyPoolMgr2& pool = market.Pool();
    const CSymbolSequence& symbols = Sequence(market, draw);
    zibench::Check(state, pool.GetPoolStockKey(symbols.Library(0)) != nullptr,
                   "the symbol is registered");
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.GetPoolStockKey(symbols.Library(at++)));
}

template <class Map> void RegistryGetBase(benchmark::State& state, Draw draw) {
    CRegistryMarket& market = Market(state);
    const Map& registry = market.Registry<Map>();
    const CSymbolSequence& symbols = Sequence(market, draw);
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        const typename Map::const_iterator found = registry.find(symbols.Baseline(at++));
        benchmark::DoNotOptimize(found == registry.end() ? nullptr : found->second.pKey);
    }
}

// --- The lean AddPoolStockKey and DelPoolStockKey, for registry_hit and registry_miss ---

// In the timed loop itself, as the baselines were before they kept an order and a guard, so
// that they differ from before by that work alone, not by a call the compiler chose to make.
#if defined(_MSC_VER)
#define ZI_BENCH_INLINE __forceinline
#else
#define ZI_BENCH_INLINE inline __attribute__((always_inline))
#endif

// A call of a host's registry under way for as long as it lasts. One made from inside another
// (a service callback into the host) is refused, as the pool refuses it, since it would change
// the books under the outer call.
class CBaseCall {
public:
    explicit CBaseCall(int& calls) : m_calls(calls), m_bRefused(calls != 0) { ++m_calls; }
    ~CBaseCall() { --m_calls; }
    CBaseCall(const CBaseCall&) = delete;
    CBaseCall& operator=(const CBaseCall&) = delete;

    bool Refused() const { return m_bRefused; }

private:
    int& m_calls;
    bool m_bRefused;
};

// The lean AddPoolStockKey: a use more and a quote refresh, or a key bound and registered.
template <class Map>
ZI_BENCH_INLINE void BaseAdd(zibench::BaseRegistry<Map>& registry, VUZorodir::IVUZorodir& service,
                             std::string_view symbol) {
    const CBaseCall call(registry.nCallsUnderWay);
    if (call.Refused())
        return;
    const typename Map::iterator found = registry.map.find(symbol);
    if (found != registry.map.end()) {
        // A key the service bound without a quote has none to refresh.
        if (found->second.pQuote)
            found->second.pQuote->Update(kQuoteUpdateMode);
        ++found->second.nUses;
        return;
    }
    // The sequence's texts end in a zero, as the service wants them.
    VUZorodir::IStockKey* key = service.GetStockKey(symbol.data());
    VUZorodir::ISymbolQuote* quote = key && key->RequestQuote() ? key->GetQuote() : nullptr;
    if (quote)
        quote->Update(kQuoteUpdateMode);
    const std::uint32_t place = static_cast<std::uint32_t>(registry.order.size());
    registry.map.try_emplace(symbol, CRegistryMarket::BaseEntry{1, place, false, key, quote});
    registry.order.push_back(symbol);
}

// The lean DelPoolStockKey: a use less, or at the last one of an entry not kept, the entry
// erased and its quote and key given back.
template <class Map>
ZI_BENCH_INLINE void BaseDel(zibench::BaseRegistry<Map>& registry, std::string_view symbol) {
    const CBaseCall call(registry.nCallsUnderWay);
    if (call.Refused())
        return;
    const typename Map::iterator found = registry.map.find(symbol);
    if (found == registry.map.end())
        return;
    if (found->second.bKeep || found->second.nUses > 1) {
        --found->second.nUses;
        return;
    }
    const CRegistryMarket::BaseEntry entry = found->second;
    registry.map.erase(found);
    const std::size_t at = entry.nAt;
    if (at + 1 == registry.order.size())
        registry.order.pop_back();
    else
        registry.order[at] = std::string_view();
    if (entry.pQuote)
        entry.pQuote->Release();
    if (entry.pKey)
        entry.pKey->Release();
}

// --- registry_hit: one use more and one use less of a registered symbol ---

void RegistryHitLib(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    CStockkeyPoolMgr2& pool = market.Pool();
    const CSymbolSequence& symbols = Sequence(market, Draw::Random);
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        const CString& symbol = symbols.Library(at++);
        benchmark::DoNotOptimize(pool.AddPoolStockKey(symbol, false, true));
        benchmark::DoNotOptimize(pool.DelPoolStockKey(symbol));
    }
}

template <class Map> void RegistryHitBase(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    zibench::BaseRegistry<Map>& registry = market.Books<Map>();
    const CSymbolSequence& symbols = Sequence(market, Draw::Random);
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        const std::string_view symbol = symbols.Baseline(at++);
        BaseAdd(registry, market.Service(), symbol);
        BaseDel(registry, symbol);
    }
}

// --- registry_miss: a symbol bound, registered, given back and dropped ---

void RegistryMissLib(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    CStockkeyPoolMgr2& pool = market.Pool();
    const CSymbolSequence& symbols = Sequence(market, Draw::Miss);
    zibench::Check(state,
                   pool.GetMaxUnusedPoolSize() == 0 && !pool.GetPoolStockKey(symbols.Library(0)),
                   "the symbol is unregistered and the unused store keeps nothing");
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        const CString& symbol = symbols.Library(at++);
        benchmark::DoNotOptimize(pool.AddPoolStockKey(symbol, false, true));
        benchmark::DoNotOptimize(pool.DelPoolStockKey(symbol));
    }
}

template <class Map> void RegistryMissBase(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    zibench::BaseRegistry<Map>& registry = market.Books<Map>();
    const CSymbolSequence& symbols = Sequence(market, Draw::Miss);
    std::size_t at = 0;
    CBenchMeter meter(state, market.Service(), 1);
    for (auto _ : state) {
        const std::string_view symbol = symbols.Baseline(at++);
        BaseAdd(registry, market.Service(), symbol);
        BaseDel(registry, symbol);
    }
}

// registry_miss/pair: a batch of misses by each side in turn (CPairTimer). From 10,000
// registered on, a miss makes a dozen loads that leave the core's own caches (the service's
// tables and each side's own), so its time moves with what the machine's other cores do to
// the shared cache; two batches a few milliseconds apart meet the same load, where one
// side's fastest repetition may have met a quieter spell than the other's.
void RegistryMissPair(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    CStockkeyPoolMgr2& pool = market.Pool();
    zibench::BaseRegistry<CRegistryMarket::BaseMap>& registry =
        market.Books<CRegistryMarket::BaseMap>();
    const CSymbolSequence& symbols = Sequence(market, Draw::Miss);
    zibench::Check(state,
                   pool.GetMaxUnusedPoolSize() == 0 && !pool.GetPoolStockKey(symbols.Library(0)),
                   "the symbol is unregistered and the unused store keeps nothing");
    // Each side on a half of the draws of its own, so that neither finds the other's
    // service lookups of the same symbols still in the cache.
    std::size_t libraryAt = 0, baselineAt = symbols.Length() / 2;
    bool taken = true;
    CPairTimer pairs;
    for (auto _ : state) {
        pairs.Time(
            [&] {
                for (int i = 0; i < kMissesPerBatch; ++i) {
                    const CString& symbol = symbols.Library(libraryAt++);
                    taken = pool.AddPoolStockKey(symbol, false, true) && taken;
                    taken = pool.DelPoolStockKey(symbol) && taken;
                }
            },
            [&] {
                for (int i = 0; i < kMissesPerBatch; ++i) {
                    const std::string_view symbol = symbols.Baseline(baselineAt++);
                    BaseAdd(registry, market.Service(), symbol);
                    BaseDel(registry, symbol);
                }
            });
    }
    zibench::Check(state,
                   taken && registry.map.size() == static_cast<std::size_t>(market.Registered()),
                   "every miss is bound and let go on both sides");
    pairs.Report(state);
}

// --- search: the whole registry walked for the last entry's second text; per entry ---

void SearchLib(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    const CStockkeyPoolMgr2& pool = market.Pool();
    const int size = market.Registered();
    const CString text(CRegistryMarket::SecondText(size - 1).c_str());
    const CString last(CRegistryMarket::SymbolText(size - 1).c_str());
    zibench::Check(state, pool.Search(text) == pool.GetPoolStockKey(last),
                   "the search finds the last entry");
    CBenchMeter meter(state, market.Service(), size);
    for (auto _ : state)
        benchmark::DoNotOptimize(pool.Search(text));
}

bool IsTrailingSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The lean search is a plain loop over the keys in symbol order (the first match in that
// order is the answer), comparing each key's trimmed second text in place.
VUZorodir::IStockKey* BaseSearch(const std::vector<VUZorodir::IStockKey*>& keys, const char* text,
                                 std::size_t length) {
    for (VUZorodir::IStockKey* key : keys) {
        const VUZorodir::StockAttr* attr = key->GetAttr(0);
        if (!attr) {
            if (std::strcmp(text, "UnDefine") == 0)
                return key;
            continue;
        }
        std::size_t size = strnlen(attr->szText2, sizeof attr->szText2);
        while (size > 0 && IsTrailingSpace(attr->szText2[size - 1]))
            --size;
        if (size == length && std::memcmp(attr->szText2, text, size) == 0)
            return key;
    }
    return nullptr;
}

void SearchBase(benchmark::State& state) {
    CRegistryMarket& market = Market(state);
    const std::vector<VUZorodir::IStockKey*>& keys = market.OrderedKeys();
    const int size = market.Registered();
    const std::string text = CRegistryMarket::SecondText(size - 1);
    zibench::Check(state, BaseSearch(keys, text.c_str(), text.size()) == keys.back(),
                   "the search finds the last entry");
    CBenchMeter meter(state, market.Service(), size);
    for (auto _ : state)
        benchmark::DoNotOptimize(BaseSearch(keys, text.c_str(), text.size()));
}

void AtEverySize(benchmark::internal::Benchmark* benchmark) {
    for (int size : kSizes)
        benchmark->Arg(size);
}

void AtSearchSizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : kSearchSizes)
        benchmark->Arg(size);
}

// The lookup baselines over the map of type Map, named "<row>/<side>/<draw>".
template <class Map> bool RegisterBaselines(const std::string& side) {
    benchmark::RegisterBenchmark(("registry_get/" + side + "/random").c_str(), RegistryGetBase<Map>,
                                 Draw::Random)
        ->Apply(AtEverySize);
    benchmark::RegisterBenchmark(("registry_get/" + side + "/hot").c_str(), RegistryGetBase<Map>,
                                 Draw::Hot)
        ->Apply(AtEverySize);
    benchmark::RegisterBenchmark(("registry_hit/" + side + "/random").c_str(), RegistryHitBase<Map>)
        ->Apply(AtEverySize);
    benchmark::RegisterBenchmark(("registry_miss/" + side + "/spread").c_str(),
                                 RegistryMissBase<Map>)
        ->Apply(AtEverySize);
    return true;
}

[[maybe_unused]] const bool kBaselines =
    RegisterBaselines<CRegistryMarket::BaseMap>("base")
#if defined(ZI_BENCH_ABSL)
    && RegisterBaselines<zibench::AbslMap<CRegistryMarket::BaseEntry>>("absl")
#endif
#if defined(ZI_BENCH_BOOST_FLAT)
    && RegisterBaselines<zibench::BoostMap<CRegistryMarket::BaseEntry>>("boost")
#endif
    ;

} // namespace

BENCHMARK_CAPTURE(RegistryGetLib, random, Draw::Random)
    ->Name("registry_get/lib/random")
    ->Apply(AtEverySize);
BENCHMARK_CAPTURE(RegistryGetLib, hot, Draw::Hot)->Name("registry_get/lib/hot")->Apply(AtEverySize);
BENCHMARK(RegistryHitLib)->Name("registry_hit/lib/random")->Apply(AtEverySize);
BENCHMARK(RegistryMissLib)->Name("registry_miss/lib/spread")->Apply(AtEverySize);
BENCHMARK(RegistryMissPair)->Name("registry_miss/pair/spread")->Apply(AtEverySize)->MinTime(0.5);
BENCHMARK(SearchLib)->Name("search/lib")->Apply(AtSearchSizes);
BENCHMARK(SearchBase)->Name("search/base")->Apply(AtSearchSizes);
