// The host code that the examples' tests run: a board of symbols with their last price, over
// the application's one pool manager. docs/HOST-TESTING.md shows the marked region.
#pragma once

#include <ziDadazAru2.h>

// [example: board]
// The host's code under test: a board that shows symbols with their last price. Its stock
// keys come from the application's pool manager, which every board shares.
class QuoteBoard {
public:
    QuoteBoard(CStockkeyPoolMgr2& pool, VUZorodir::IFormatHelper* format)
        : m_pool(pool), m_pFormat(format) {}
    // Shows a symbol and subscribes its ticks; false, with nothing kept, when it cannot.
    bool Open(const CString& symbol) {
        if (!m_pool.AddPoolStockKey(symbol, false, false))
            return false;
        CStockKey2* key = m_pool.GetPoolStockKey(symbol);
        const ziDadazAru2::SeriesRef ticks = key->SubscribeTickID(1);
        if (ticks == ziDadazAru2::SeriesRef::kSubscribed)
            return true;
        if (ticks == ziDadazAru2::SeriesRef::kReferenceOnly)
            key->UnrefTickID(1); // the service took the reference but gave no series
        m_pool.DelPoolStockKey(symbol);
        return false;
    }
    void Close(const CString& symbol) {
        if (CStockKey2* key = m_pool.GetPoolStockKey(symbol))
            key->UnrefTickID(1);
        m_pool.DelPoolStockKey(symbol);
    }
    CString Price(const CString& symbol) const {
        CStockKey2* key = m_pool.GetPoolStockKey(symbol);
        return key ? key->GetPriceFieldString(m_pFormat, 1) : CString();
    }

private:
    CStockkeyPoolMgr2& m_pool;
    VUZorodir::IFormatHelper* m_pFormat;
};
// [end]
