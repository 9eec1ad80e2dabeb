// The getters behind every repaint of every cell, beside the same service and format helper
// calls made directly: the price texts of a quote field and of a tick field (price_text),
// and a quote field, a price field and an attribute field as numbers (field_get).
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/PairTimer.h"
#include "bench/SymbolMarket.h"

namespace {

const int kPriceRadix = 10;
const long kMissingValue = -2147483647L - 1;
// Getters of each side per timed batch of field_get/pair: about 0.3 ms, so that reading
// the clock is a thousandth of it.
const int kPairBatch = 10000;

// --- price_text: GetPriceFieldString and GetTickPriceFieldString; per pair ---

void PriceTextLib(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    CStockKey2& stockKey = market.StockKey();
    VUZorodir::IFormatHelper* format = market.FormatHelper();
    zibench::Check(state,
                   stockKey.GetPriceFieldString(format, CSymbolMarket::kPriceField) == "1234.56" &&
                       stockKey.GetTickPriceFieldString(format, CSymbolMarket::kPriceTick, 0, 0, 0,
                                                        0) == "1234.00",
                   "the price texts");
    CBenchMeter meter(state, market.Service(), 1, &market.Format());
    for (auto _ : state) {
        CString price = stockKey.GetPriceFieldString(format, CSymbolMarket::kPriceField);
        CString tick =
            stockKey.GetTickPriceFieldString(format, CSymbolMarket::kPriceTick, 0, 0, 0, 0);
        benchmark::DoNotOptimize(price.GetString());
        benchmark::DoNotOptimize(tick.GetString());
    }
}

CString BasePriceText(VUZorodir::IFormatHelper* format, VUZorodir::IStockKey* key,
                      std::int32_t value) {
    if (value <= 0)
        return CString("--");
    const VUZorodir::StockAttr* attr = key->GetAttr(0);
    if (!attr)
        return CString("--");
    std::int32_t spread = 0;
    format->FindSpread(attr, value, &spread);
    return format->FormatPrice(value, kPriceRadix, attr->nDecimal, spread);
}

void PriceTextBase(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    VUZorodir::IFormatHelper* format = market.FormatHelper();
    VUZorodir::IStockKey* key = market.Key();
    VUZorodir::ISymbolQuote* quote = market.Quote();
    const CSymbolMarket::TickTable& ticks = market.Ticks();
    CBenchMeter meter(state, market.Service(), 1, &market.Format());
    for (auto _ : state) {
        CString price = BasePriceText(format, key, quote->GetField(CSymbolMarket::kPriceField));
        VUZorodir::ISymbolTick* found = ticks[CSymbolMarket::kPriceTick];
        CString tick = BasePriceText(format, key, found ? found->GetField(0, 0) : 0);
        benchmark::DoNotOptimize(price.GetString());
        benchmark::DoNotOptimize(tick.GetString());
    }
}

// --- field_get: GetField, GetPriceField and GetAttrField; per call ---

// Both sides' rounds are inlined into their loops, so that neither pays a call of its own.
[[gnu::always_inline]] inline void LibFieldGets(CStockKey2& stockKey) {
    benchmark::DoNotOptimize(stockKey.GetField(CSymbolMarket::kPriceField));
    benchmark::DoNotOptimize(stockKey.GetPriceField(CSymbolMarket::kPriceField));
    benchmark::DoNotOptimize(stockKey.GetAttrField(CSymbolMarket::kAttrField));
}

[[gnu::always_inline]] inline void BaseFieldGets(VUZorodir::IStockKey* key,
                                                 VUZorodir::ISymbolQuote* quote) {
    benchmark::DoNotOptimize(static_cast<long>(quote->GetField(CSymbolMarket::kPriceField)));
    const long price = quote->GetField(CSymbolMarket::kPriceField);
    benchmark::DoNotOptimize(price > 0 ? price : kMissingValue);
    const VUZorodir::StockAttr* attr = key->GetAttr(0);
    benchmark::DoNotOptimize(attr ? static_cast<long>(attr->nAttr110) : kMissingValue);
}

void CheckFieldValues(benchmark::State& state, CStockKey2& stockKey) {
    zibench::Check(state,
                   stockKey.GetField(CSymbolMarket::kPriceField) == 123456 &&
                       stockKey.GetPriceField(CSymbolMarket::kPriceField) == 123456 &&
                       stockKey.GetAttrField(CSymbolMarket::kAttrField) == 6,
                   "the field values");
}

void FieldGetLib(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    CStockKey2& stockKey = market.StockKey();
    CheckFieldValues(state, stockKey);
    CBenchMeter meter(state, market.Service(), 3);
    for (auto _ : state)
        LibFieldGets(stockKey);
}

void FieldGetBase(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    VUZorodir::IStockKey* key = market.Key();
    VUZorodir::ISymbolQuote* quote = market.Quote();
    CBenchMeter meter(state, market.Service(), 3);
    for (auto _ : state)
        BaseFieldGets(key, quote);
}

// field_get/pair: a batch of each side's getters in turn (CPairTimer). A getter takes a few
// nanoseconds, so the two sides' fastest runs, seconds apart, differ by where each happened
// to meet the machine; batches timed back to back meet it alike.
void FieldGetPair(benchmark::State& state) {
    const std::unique_ptr<CSymbolMarket> held(new CSymbolMarket);
    CSymbolMarket& market = *held;
    CStockKey2& stockKey = market.StockKey();
    VUZorodir::IStockKey* key = market.Key();
    VUZorodir::ISymbolQuote* quote = market.Quote();
    CheckFieldValues(state, stockKey);
    CPairTimer pairs;
    for (auto _ : state) {
        pairs.Time(
            [&] {
                for (int i = 0; i < kPairBatch; ++i)
                    LibFieldGets(stockKey);
            },
            [&] {
                for (int i = 0; i < kPairBatch; ++i)
                    BaseFieldGets(key, quote);
            });
    }
    pairs.Report(state);
}

} // namespace

BENCHMARK(PriceTextLib)->Name("price_text/lib");
BENCHMARK(PriceTextBase)->Name("price_text/base");
BENCHMARK(FieldGetLib)->Name("field_get/lib");
BENCHMARK(FieldGetBase)->Name("field_get/base");
BENCHMARK(FieldGetPair)->Name("field_get/pair")->MinTime(0.5);
