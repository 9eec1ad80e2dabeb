// The tick notification, the hottest path of all (every real-time tick of every symbol on
// screen), with 1, 16 and 256 subscribed tick ids, beside the leanest code that makes the
// same calls: each record's tick object found in a table indexed by tick id, updated, fed to
// every K-line object when it is of tick id 1, and appended; then the quote refreshed.
// Per record.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/SymbolMarket.h"

namespace {

const int kQuoteUpdateMode = 1;

std::unique_ptr<CSymbolMarket> MakeMarket(const benchmark::State& state) {
    return std::unique_ptr<CSymbolMarket>(new CSymbolMarket(static_cast<int>(state.range(0))));
}

void TickNotifyLib(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held = MakeMarket(state);
    CStockKey2& stockKey = held->StockKey();
    VUZorodir::RTDataArgs* records = held->Records();
    std::vector<VUZorodir::RTDataArgs*> applied;
    applied.reserve(CSymbolMarket::kRecordCount);
    zibench::Check(state,
                   stockKey.OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, applied) &&
                       !applied.empty(),
                   "the notification applies records");
    CBenchMeter meter(state, held->Service(), CSymbolMarket::kRecordCount);
    for (auto _ : state) {
        applied.clear();
        benchmark::DoNotOptimize(
            stockKey.OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, applied));
        benchmark::ClobberMemory();
    }
}

bool BaseTickNotify(CSymbolMarket& market, VUZorodir::RTDataArgs* records, int count,
                    std::vector<VUZorodir::RTDataArgs*>& applied) {
    const CSymbolMarket::TickTable& ticks = market.Ticks();
    const CSymbolMarket::KDataList& kdata = market.KData();
    for (VUZorodir::RTDataArgs* record = records; record < records + count; ++record) {
        const unsigned id = static_cast<unsigned>(record->nTickID);
        VUZorodir::ISymbolTick* tick = id < ticks.size() ? ticks[id] : nullptr;
        if (!tick)
            continue;
        tick->Update(record->nValue1, record->nValue2);
        if (id == 1) {
            for (VUZorodir::ISymbolInstantKData* bars : kdata)
                bars->UpdateRT(record->nValue1, record->nValue2);
        }
        applied.push_back(record);
    }
    return market.Quote()->Update(kQuoteUpdateMode) != 0 || !applied.empty();
}

void TickNotifyBase(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held = MakeMarket(state);
    VUZorodir::RTDataArgs* records = held->Records();
    std::vector<VUZorodir::RTDataArgs*> applied;
    applied.reserve(CSymbolMarket::kRecordCount);
    // Both sides must apply the very same records.
    std::vector<VUZorodir::RTDataArgs*> byLibrary;
    held->StockKey().OnSymbolTickNotify(records, CSymbolMarket::kRecordCount, byLibrary);
    BaseTickNotify(*held, records, CSymbolMarket::kRecordCount, applied);
    zibench::Check(state, applied == byLibrary, "the baseline applies what the library applies");
    CBenchMeter meter(state, held->Service(), CSymbolMarket::kRecordCount);
    for (auto _ : state) {
        applied.clear();
        benchmark::DoNotOptimize(
            BaseTickNotify(*held, records, CSymbolMarket::kRecordCount, applied));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(TickNotifyLib)->Name("tick_notify/lib")->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(TickNotifyBase)->Name("tick_notify/base")->Arg(1)->Arg(16)->Arg(256);
