// CLeanKey: a host's own hold on one symbol's service objects, without the library: the key,
// the quote, the tick objects in a table indexed by tick id, and the K-line objects by
// frequency. It makes the service calls that the library's stock key makes for the same
// subscriptions, notifications and reads, and nothing else: no guards against calls back,
// no counts of copies, no text that nobody reads.
//
// Owns one reference to each object it holds and gives each back once, when it goes.
#pragma once

#include <utility>
#include <vector>

#include "service/Interfaces.h"

namespace zisim {
class COpCounts;
struct HistChange;
} // namespace zisim

class CLeanKey {
public:
    // GetStockKey, then the quote's first refresh.
    CLeanKey(VUZorodir::IVUZorodir& service, const char* symbol);
    ~CLeanKey();
    CLeanKey(const CLeanKey&) = delete;
    CLeanKey& operator=(const CLeanKey&) = delete;

    // RequestQuote and GetQuote on first use, then Update(1).
    bool RefreshQuote();
    const VUZorodir::StockAttr* Attr() const { return m_pKey ? m_pKey->GetAttr(0) : nullptr; }

    bool RefTick(int tickId);
    bool UnrefTick(int tickId);
    bool AddKData(int freq);
    bool RemoveKData(int freq);

    bool Notify(VUZorodir::RTDataArgs* records, int count,
                std::vector<VUZorodir::RTDataArgs*>& applied);
    bool NotifyOne(VUZorodir::RTDataArgs* record, std::vector<VUZorodir::RTDataArgs*>& applied);
    void MinuteData();
    bool Sunrise();
    bool HistoryChange(const zisim::HistChange& change, int& bar, int& last);

    // A repaint's reads, each counted as it answers.
    void ReadQuote(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts);
    void ReadTicks(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts);
    void ReadChart(int freq, zisim::COpCounts& counts);
    void ReadRow(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts);

private:
    static constexpr int kTickIds = 4;

    VUZorodir::ISymbolTick* Tick(int tickId) const {
        return tickId >= 0 && tickId < kTickIds ? m_apTicks[tickId] : nullptr;
    }
    VUZorodir::ISymbolInstantKData* KData(int freq) const;
    void Apply(VUZorodir::RTDataArgs& record, VUZorodir::ISymbolTick& tick);
    // Price text: FindSpread and FormatPrice, or false for no price.
    bool PriceText(VUZorodir::IFormatHelper& format, int value);

    VUZorodir::IStockKey* m_pKey;
    VUZorodir::ISymbolQuote* m_pQuote;
    VUZorodir::ISymbolTick* m_apTicks[kTickIds];
    std::vector<std::pair<int, VUZorodir::ISymbolInstantKData*>> m_vecKData; // by frequency
};
