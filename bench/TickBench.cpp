// The tick notification, the hottest path of all (every real-time tick of every symbol on
// screen), beside the leanest code that makes the same calls: each record looked up in a
// std::map by tick id, applied to its tick object, fed to every K-line object when it is of
// tick id 1, and appended; then the quote refreshed. Per record.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/SymbolMarket.h"

namespace {

const int kQuoteUpdateMode = 1;

void TickNotifyLib(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    CStockKey2& stockKey = market.StockKey();
    VUZorodir::RTDataArgs* records = market.Records();
    std::vector<VUZorodir::RTDataArgs*> applied;
    applied.reserve(CSymbolMarket::kRecordCount);
    zibench::Check(state,
                   stockKey.OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, applied) &&
                       !applied.empty(),
                   "the notification applies records");
    CBenchMeter meter(state, market.Service(), CSymbolMarket::kRecordCount);
    for (auto _ : state) {
        applied.clear();
        benchmark::DoNotOptimize(
            stockKey.OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, applied));
        benchmark::ClobberMemory();
    }
}

bool BaseTickNotify(CSymbolMarket& market, VUZorodir::RTDataArgs* records, int count,
                    std::vector<VUZorodir::RTDataArgs*>& applied) {
    const CSymbolMarket::TickMap& ticks = market.Ticks();
    const CSymbolMarket::KDataMap& kdata = market.KData();
    for (VUZorodir::RTDataArgs* record = records; record < records + count; ++record) {
        CSymbolMarket::TickMap::const_iterator found = ticks.find(record->nTickID);
        if (found == ticks.end())
            continue;
        found->second->Update(record->nValue1, record->nValue2);
        if (record->nTickID == 1) {
            for (const auto& entry : kdata)
                entry.second->UpdateRT(record->nValue1, record->nValue2);
        }
        applied.push_back(record);
    }
    return market.Quote()->Update(kQuoteUpdateMode) != 0 || !applied.empty();
}

void TickNotifyBase(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    VUZorodir::RTDataArgs* records = market.Records();
    std::vector<VUZorodir::RTDataArgs*> applied;
    applied.reserve(CSymbolMarket::kRecordCount);
    // Both sides must apply the very same records.
    std::vector<VUZorodir::RTDataArgs*> byLibrary;
    market.StockKey().OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, byLibrary);
    BaseTickNotify(market, records, CSymbolMarket::kRecordCount, applied);
    zibench::Check(state, applied == byLibrary, "the baseline applies what the library applies");
    CBenchMeter meter(state, market.Service(), CSymbolMarket::kRecordCount);
    for (auto _ : state) {
        applied.clear();
        benchmark::DoNotOptimize(
            BaseTickNotify(market, records, CSymbolMarket::kRecordCount, applied));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(TickNotifyLib)->Name("tick_notify/lib");
BENCHMARK(TickNotifyBase)->Name("tick_notify/base");
