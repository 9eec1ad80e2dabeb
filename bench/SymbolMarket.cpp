#include "bench/SymbolMarket.h"

#include <algorithm>
#include <random>

#include "bench/BenchCheck.h"

namespace {

const char* const kSymbol = "7203";
const int kSubscribedTicks = 8;
const int kTickIds = 16;
const int kFrequencies[] = {1, 5, 100};
const int kKDataKind = 1;

} // namespace

CSymbolMarket::CSymbolMarket() : m_pKey(nullptr), m_pQuote(nullptr) {
    zimem::MemSymbol& symbol = m_service.AddSymbol(kSymbol, "Bench Motor", 2);
    symbol.attr.nAttr110 = 6;
    symbol.attr.nAttr111 = 1;
    m_service.SetQuoteField(kSymbol, kPriceField, 123456);
    m_service.SetTickField(kSymbol, kPriceTick, 0, 0, 123400);

    bool bound = m_stockKey.Create(&m_service, kSymbol, true) && m_stockKey.UpdateQuote();
    for (int tick = 1; tick <= kSubscribedTicks; ++tick)
        bound = m_stockKey.RefTickID(tick) && bound;
    for (int freq : kFrequencies)
        bound = m_stockKey.AddRefKData(freq) && bound;
    zibench::Check(bound, "binding the stock key and its subscriptions");

    // The baseline takes the same references the same way.
    m_pKey = m_service.GetStockKey(kSymbol);
    if (m_pKey && m_pKey->RequestQuote())
        m_pQuote = m_pKey->GetQuote();
    if (m_pQuote)
        m_pQuote->Update(1);
    for (int tick = 1; m_pKey && tick <= kSubscribedTicks; ++tick) {
        if (m_pKey->AddTickRef(tick))
            m_mapTicks[tick] = m_pKey->GetTick(tick);
    }
    for (int freq : kFrequencies) {
        if (!m_pKey || !m_pKey->AddKDataRef(kKDataKind, freq))
            continue;
        VUZorodir::ISymbolInstantKData* kdata = m_pKey->GetKData(kKDataKind, freq);
        kdata->UpdateRT(1, 0);
        kdata->UpdateHist(0, 0, -1, -1, 0);
        m_mapKData[freq] = kdata;
    }
    zibench::Check(m_pQuote && m_mapTicks.size() == kSubscribedTicks &&
                       m_mapKData.size() == sizeof kFrequencies / sizeof kFrequencies[0],
                   "binding the baseline's references");

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> value(1000, 200000);
    for (int i = 0; i < kRecordCount; ++i) {
        const int tickId = i < kRecordCount / 4 ? 1 : 2 + i % (kTickIds - 1);
        m_vecRecords.push_back(VUZorodir::RTDataArgs{tickId, value(rng), value(rng)});
    }
    std::shuffle(m_vecRecords.begin(), m_vecRecords.end(), rng);
}

CSymbolMarket::~CSymbolMarket() {
    for (const auto& tick : m_mapTicks) {
        tick.second->Release();
        m_pKey->RemoveTickRef(tick.first);
    }
    for (const auto& kdata : m_mapKData) {
        kdata.second->Release();
        m_pKey->RemoveKDataRef(kKDataKind, kdata.first);
    }
    if (m_pQuote)
        m_pQuote->Release();
    if (m_pKey)
        m_pKey->Release();
    for (int tick = 1; tick <= kSubscribedTicks; ++tick)
        m_stockKey.UnrefTickID(tick);
    m_stockKey.Release();
    zibench::CheckBalanced(m_service, "symbol market");
}

VUZorodir::IFormatHelper* CSymbolMarket::FormatHelper() {
    return &m_format;
}
