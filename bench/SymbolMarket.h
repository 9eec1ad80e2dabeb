// CSymbolMarket: one symbol bound twice over the same service: by a stock key, and by hand
// for the baselines, each side with references of its own. Both sides hold the same
// subscriptions: tick ids 1 to n (8 unless asked otherwise), K-line frequencies 1, 5 and 100,
// and the quote. It also holds a burst of real-time tick records for the notifications: 64
// records, a quarter of them of tick id 1 and the others spread over tick ids 2 to 2n, half
// of which are not subscribed.
//
// The baseline keeps its tick objects in a table indexed by tick id, and its K-line objects
// in a plain array: the lean forms, one bounds check and one load to find a tick object, and
// a walk over three pointers to feed the K-lines.
//
// Owns the service, the format helper, the stock key and the baseline's references; the
// destructor gives them back and checks that the service's ledger is balanced. Benchmarks
// make it on the heap, where a host's stock keys live (and it is too large for a frame).
#pragma once

#include <vector>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "stockkey/StockKey2.h"

class CSymbolMarket {
public:
    // Indexed by tick id; null where the id is not subscribed.
    typedef std::vector<VUZorodir::ISymbolTick*> TickTable;
    typedef std::vector<VUZorodir::ISymbolInstantKData*> KDataList;

    static constexpr int kPriceField = 1;  // a quote field with a price of 1234.56
    static constexpr int kAttrField = 110; // an attribute field that the record holds
    static constexpr int kPriceTick = 1;   // a subscribed tick id whose field (0, 0) is a price
    static constexpr int kRecordCount = 64;

    explicit CSymbolMarket(int subscribedTicks = 8);
    ~CSymbolMarket();

    CSymbolMarket(const CSymbolMarket&) = delete;
    CSymbolMarket& operator=(const CSymbolMarket&) = delete;

    zimem::CMemService& Service() { return m_service; }
    const zimem::CMemFormatHelper& Format() const { return m_format; }
    // The format helper as callers see it, through its interface.
    VUZorodir::IFormatHelper* FormatHelper();
    CStockKey2& StockKey() { return m_stockKey; }

    // The baseline's own references.
    VUZorodir::IStockKey* Key() { return m_pKey; }
    VUZorodir::ISymbolQuote* Quote() { return m_pQuote; }
    const TickTable& Ticks() const { return m_vecTicks; }
    const KDataList& KData() const { return m_vecKData; }

    VUZorodir::RTDataArgs* Records() { return m_vecRecords.data(); }

private:
    zimem::CMemService m_service;
    zimem::CMemFormatHelper m_format;
    CStockKey2 m_stockKey;
    VUZorodir::IStockKey* m_pKey;
    VUZorodir::ISymbolQuote* m_pQuote;
    int m_nSubscribed;
    TickTable m_vecTicks;
    KDataList m_vecKData;
    std::vector<VUZorodir::RTDataArgs> m_vecRecords;
};
