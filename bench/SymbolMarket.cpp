/*
 * Binds one symbol twice, through the stock key and through direct interface calls, then makes a
 * repeatable burst of tick records. The constructor fills the service before either side binds,
 * and checks each side's bindings as a whole. The destructor gives back the baseline's references,
 * then the stock key's, and only then checks the balance.
 */
#include "bench/SymbolMarket.h"

#include <algorithm>
#include <random>

#include "bench/BenchCheck.h"

namespace {

const char* const kSymbol = "7203";
const int kFrequencies[] = {1, 5, 100};
const int kKDataKind = 1;

} // namespace

CSymbolMarket::CSymbolMarket(int subscribedTicks)
    : m_pKey(nullptr), m_pQuote(nullptr), m_nSubscribed(subscribedTicks) {
    zimem::MemSymbol& symbol = m_service.AddSymbol(kSymbol, "Bench Motor", 2);
    symbol.attr.nAttr110 = 6;
    symbol.attr.nAttr111 = 1;
    m_service.SetQuoteField(kSymbol, kPriceField, 123456);
    m_service.SetTickField(kSymbol, kPriceTick, 0, 0, 123400);

    bool bound = m_stockKey.Create(&m_service, kSymbol, true) && m_stockKey.UpdateQuote();
    // The call stands before bound in the condition, so an earlier failure does not skip the
    // remaining subscriptions.
    for (int tick = 1; tick <= m_nSubscribed; ++tick)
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
    // One slot more than there are subscriptions, since ids start at 1 and index the table
    // directly; slot 0 stays null.
    m_vecTicks.assign(static_cast<std::size_t>(m_nSubscribed) + 1, nullptr);
    int ticks = 0;
    for (int tick = 1; m_pKey && tick <= m_nSubscribed; ++tick) {
        if (m_pKey->AddTickRef(tick)) {
            m_vecTicks[tick] = m_pKey->GetTick(tick);
            ++ticks;
        }
    }
    for (int freq : kFrequencies) {
        if (!m_pKey || !m_pKey->AddKDataRef(kKDataKind, freq))
            continue;
        VUZorodir::ISymbolInstantKData* kdata = m_pKey->GetKData(kKDataKind, freq);
        kdata->UpdateRT(1, 0);
        kdata->UpdateHist(0, 0, -1, -1, 0);
        m_vecKData.push_back(kdata);
    }
    zibench::Check(m_pQuote && ticks == m_nSubscribed &&
                       m_vecKData.size() == sizeof kFrequencies / sizeof kFrequencies[0],
                   "binding the baseline's references");

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> value(1000, 200000);
    const int spread = 2 * m_nSubscribed - 1; // tick ids 2 to 2n
    for (int i = 0; i < kRecordCount; ++i) {
        // With 8 subscriptions, records 0 to 15 take id 1 and the other 48 cycle through 15 ids:
        // record 16 gets 2 + 16 % 15 = 3, record 29 gets 16, and record 30 starts again at 2.
        const int tickId = i < kRecordCount / 4 ? 1 : 2 + i % spread;
        m_vecRecords.push_back(VUZorodir::RTDataArgs{tickId, value(rng), value(rng)});
    }
    std::shuffle(m_vecRecords.begin(), m_vecRecords.end(), rng);
}

CSymbolMarket::~CSymbolMarket() {
    for (std::size_t tick = 1; tick < m_vecTicks.size(); ++tick) {
        if (!m_vecTicks[tick])
            continue;
        m_vecTicks[tick]->Release();
        m_pKey->RemoveTickRef(static_cast<int>(tick));
    }
    // Index i pairs an object with its frequency only if no frequency was skipped, which is why
    // the constructor checks the count.
    for (std::size_t i = 0; i < m_vecKData.size(); ++i) {
        m_vecKData[i]->Release();
        m_pKey->RemoveKDataRef(kKDataKind, kFrequencies[i]);
    }
    if (m_pQuote)
        m_pQuote->Release();
    // The key goes last, because the removals above are called through it.
    if (m_pKey)
        m_pKey->Release();
    for (int tick = 1; tick <= m_nSubscribed; ++tick)
        m_stockKey.UnrefTickID(tick);
    m_stockKey.Release();
    zibench::CheckBalanced(m_service, "symbol market");
}

VUZorodir::IFormatHelper* CSymbolMarket::FormatHelper() {
    return &m_format;
}
