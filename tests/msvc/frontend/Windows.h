// The front end's windows. Each holds one use of its symbol while open and looks its stock
// key up on every use: a renewal may put another in its place, so none is kept.
#pragma once

#include <vector>

#include "HostConfig.h"
#include "HostService.h"

namespace host {

class CWindow {
public:
    CWindow(CStockkeyPoolMgr2& pool, const char* symbol, bool keep);
    // A window still open at its end is a fault of the session.
    ~CWindow();

    bool IsOpen() const { return m_open; }
    const char* Symbol() const { return m_symbol; }
    CStockKey2* Key() const { return m_pool.GetPoolStockKey(m_symbol); }
    // Gives the use back by symbol.
    bool Close();

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

protected:
    // Gives the use back through the stock key, for windows that hold it at hand.
    bool CloseByKey(CStockKey2* key);

    CStockkeyPoolMgr2& m_pool;

private:
    CString m_symbol;
    bool m_open;
};

// What a quote window shows.
struct CQuoteTexts {
    CQuoteTexts(const CString& price, const CString& volume, const CString& reference,
                const CString& change)
        : price(price), volume(volume), reference(reference), change(change) {}

    CString price, volume, reference, change;
};

class CQuoteWindow : public CWindow {
public:
    CQuoteWindow(CStockkeyPoolMgr2& pool, const char* symbol) : CWindow(pool, symbol, false) {}
    // Writes the quote line and gives its texts.
    CQuoteTexts Paint(VUZorodir::IFormatHelper* format);
    // Writes the attribute line.
    void PaintAttributes();
};

class CTickWindow : public CWindow {
public:
    CTickWindow(CStockkeyPoolMgr2& pool, const char* symbol, int tickId);

    bool Subscribed() const { return m_subscribed; }
    // A batch of the service's records; gives the stock key's result. Applied() then holds
    // the records it applied.
    bool OnRecords(VUZorodir::RTDataArgs* records, int count);
    // Records one at a time, gathered in Applied() until the next batch.
    bool OnRecord(VUZorodir::RTDataArgs* record);
    const std::vector<VUZorodir::RTDataArgs*>& Applied() const { return m_applied; }
    // Writes the last record's line.
    void Paint(VUZorodir::IFormatHelper* format);
    // Ends the subscription, then the use; gives UnrefTickID's result.
    bool CloseTicks();

private:
    int m_tickId;
    bool m_subscribed;
    // Reused for every batch, so that a notification costs no allocation once it has grown.
    std::vector<VUZorodir::RTDataArgs*> m_applied;
};

class CChartWindow : public CWindow {
public:
    CChartWindow(CStockkeyPoolMgr2& pool, const char* symbol, int freq);

    bool Referenced() const { return m_referenced; }
    // The bars the stock key holds for the window: this service's own object.
    CBars* Bars() const;
    // The service says the history changed from `from` on; the window finds `from` and
    // `shown`, the first bar it shows.
    bool OnHistoryChanged(std::int32_t from, std::int32_t shown, int& fromIndex, int& shownIndex);
    // Writes the chart line.
    void Paint();
    // Drops the K-line data, then the use (through the stock key); gives RemoveRefKData's
    // result.
    bool CloseChart();

private:
    int m_freq;
    bool m_referenced;
};

// A watchlist: a quote list at the proxy, one use of each of its symbols.
class CWatchlist {
public:
    CWatchlist(CStockkeyPoolMgr2& pool, const char* symbols);
    // The proxy gave the list a number.
    bool IsOpen() const { return m_number != 0; }
    DWORD Number() const { return m_number; }
    bool Change(const char* symbols);
    // Asks the proxy for fresh data of `symbols`.
    void Refresh(LONG value, const char* symbols);
    bool Close();

    CWatchlist(const CWatchlist&) = delete;
    CWatchlist& operator=(const CWatchlist&) = delete;

private:
    CStockkeyPoolMgr2& m_pool;
    DWORD m_number;
};

} // namespace host
