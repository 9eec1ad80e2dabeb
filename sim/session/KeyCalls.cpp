/*
 * Makes the calls that windows and watchlist rows need on a stock key, and counts each under its
 * operation together with whether it gave a usable result. Subscribe notes in the window which
 * subscriptions were granted, and Unsubscribe gives back just those, so the flags must stay
 * untouched between the two. The reads change nothing in the window; their texts are judged in one
 * place, by Read.
 */
#include "sim/session/KeyCalls.h"

#include <cstdint>

#include "sim/session/Market.h"
#include "stockkey/MissingValues.h"
#include "stockkey/StockKey2.h"

namespace zisim {

CKeyCalls::CKeyCalls(COpCounts& counts, VUZorodir::IFormatHelper& format)
    : m_counts(counts), m_format(format) {}

void CKeyCalls::Subscribe(CStockKey2& stockKey, Window& window) {
    // Stored before the early return for quote windows, so that CFrontEnd::Resubscribe can compare
    // their address too, although they subscribe nothing.
    window.nStockKey = reinterpret_cast<std::uintptr_t>(&stockKey);
    // Flags left from a former stock key must not lead to giving back on this one what it did not
    // grant.
    window.bTrades = window.bBook = window.bKData = false;
    if (window.kind == WindowKind::Quote)
        return;
    // Tick and chart windows both need trades. The flag holds the answer, so a refused
    // subscription is not given back later.
    window.bTrades = stockKey.RefTickID(kTickTrades);
    m_counts.Count(SimOp::RefTickID, window.bTrades);
    if (window.kind == WindowKind::Ticks) {
        window.bBook = stockKey.RefTickID(kTickBook);
        m_counts.Count(SimOp::RefTickID, window.bBook);
    } else {
        window.bKData = stockKey.AddRefKData(window.nFreq);
        m_counts.Count(SimOp::AddRefKData, window.bKData);
    }
}

// The window is const, so its flags stay set; the caller must clear them, as CFrontEnd::Close
// does, or a second call would give the same subscriptions back again.
void CKeyCalls::Unsubscribe(CStockKey2& stockKey, const Window& window) {
    // Another window of the same symbol may have ended the stock key's entry already, so a
    // false from RemoveRefKData is no fault.
    if (window.bTrades)
        m_counts.Count(SimOp::UnrefTickID, stockKey.UnrefTickID(kTickTrades));
    if (window.bBook)
        m_counts.Count(SimOp::UnrefTickID, stockKey.UnrefTickID(kTickBook));
    // The frequency must be the one that was subscribed, so it may change only after this call.
    if (window.bKData)
        m_counts.Count(SimOp::RemoveRefKData, stockKey.RemoveRefKData(window.nFreq));
}

void CKeyCalls::QuoteNotify(CStockKey2& stockKey) {
    m_counts.Count(SimOp::OnSymbolQuoteNotify, stockKey.OnSymbolQuoteNotify());
}

void CKeyCalls::MinuteData(CStockKey2& stockKey) {
    m_counts.Count(SimOp::OnMinDataNotify, stockKey.OnMinDataNotify());
}

void CKeyCalls::Sunrise(CStockKey2& stockKey) {
    m_counts.Count(SimOp::OnSymbolSunriseNotify, stockKey.OnSymbolSunriseNotify());
}

// The answer is both counted and returned, because the caller compares `bar` and `last` only when
// the change was taken.
bool CKeyCalls::HistoryChange(CStockKey2& stockKey, const HistChange& change, int& bar, int& last) {
    const bool taken = stockKey.OnHistDataChangeNotify(change.nFreq, change.nDay, change.nBarTime,
                                                       change.nLastTime, change.nOpen,
                                                       change.nClose, change.nVolume, bar, last);
    m_counts.Count(SimOp::OnHistDataChangeNotify, taken);
    return taken;
}

// An empty text and the no-price text count as false, any other as true. The same test serves
// prices, volumes and tick texts.
void CKeyCalls::Read(const CString& text, SimOp op) {
    m_counts.Count(op, !text.IsEmpty() && text.Compare(ziDadazAru2::kNoPriceText) != 0);
}

void CKeyCalls::ReadQuote(CStockKey2& stockKey) {
    VUZorodir::IFormatHelper* format = &m_format;
    Read(stockKey.GetPriceFieldString(format, kFieldLast), SimOp::GetPriceFieldString);
    Read(stockKey.GetPriceFieldString(format, kFieldBid), SimOp::GetPriceFieldString);
    Read(stockKey.GetPriceFieldString(format, kFieldAsk), SimOp::GetPriceFieldString);
    Read(stockKey.GetVolumeFieldString(format, kFieldVolume, 0, 0), SimOp::GetVolumeFieldString);
    // The raw values are kept because the difference text below is made from them.
    const long last = stockKey.GetPriceField(kFieldLast);
    m_counts.Count(SimOp::GetPriceField, last != ziDadazAru2::kMissingValue);
    const long close = stockKey.GetPriceField(kFieldPrevClose);
    m_counts.Count(SimOp::GetPriceField, close != ziDadazAru2::kMissingValue);
    // Called even if either value is missing; Read then judges the text that comes back.
    Read(stockKey.GetPriceDiffString(format, last, close), SimOp::GetPriceDiffString);
    Read(stockKey.GetFieldString(format, kFieldTrades, 0, 0), SimOp::GetFieldString);
    m_counts.Count(SimOp::GetField, stockKey.GetField(kFieldHigh) != ziDadazAru2::kMissingValue);
}

void CKeyCalls::ReadTicks(CStockKey2& stockKey) {
    VUZorodir::IFormatHelper* format = &m_format;
    Read(stockKey.GetTickPriceFieldString(format, kTickTrades, 0, 0, 0, 0),
         SimOp::GetTickPriceFieldString);
    Read(stockKey.GetTickVolumeFieldString(format, kTickTrades, 0, 1, 0, 0),
         SimOp::GetTickVolumeFieldString);
    Read(stockKey.GetTickFieldString(format, kTickTrades, 0, 1, 0, 0), SimOp::GetTickFieldString);
    m_counts.Count(SimOp::GetTickSize, stockKey.GetTickSize(kTickTrades) > 0);
    // The book series is read as well as the trades, matching the two series that Subscribe asks
    // for in a tick window.
    m_counts.Count(SimOp::GetTickPriceField,
                   stockKey.GetTickPriceField(kTickBook, 0, 0) != ziDadazAru2::kMissingValue);
    Read(stockKey.GetTickPriceFieldString(format, kTickBook, 0, 1, 0, 0),
         SimOp::GetTickPriceFieldString);
}

void CKeyCalls::ReadChart(CStockKey2& stockKey, int freq) {
    // Only the presence of the bars is tested; their content is not read.
    m_counts.Count(SimOp::GetKData, stockKey.GetKData(freq) != nullptr);
    // A result of zero is counted as false, here and for the tick field below.
    m_counts.Count(SimOp::GetDecimalPoint, stockKey.GetDecimalPoint() > 0);
    m_counts.Count(SimOp::GetTickField, stockKey.GetTickField(kTickTrades, 0, 0) > 0);
}

// A shorter form of ReadQuote for a list row: last price, volume, and the difference from the
// previous close. It needs no subscription flags, as a row has no Window.
void CKeyCalls::ReadRow(CStockKey2& stockKey) {
    VUZorodir::IFormatHelper* format = &m_format;
    Read(stockKey.GetPriceFieldString(format, kFieldLast), SimOp::GetPriceFieldString);
    Read(stockKey.GetVolumeFieldString(format, kFieldVolume, 0, 0), SimOp::GetVolumeFieldString);
    const long last = stockKey.GetPriceField(kFieldLast);
    const long close = stockKey.GetPriceField(kFieldPrevClose);
    m_counts.Count(SimOp::GetPriceField, last != ziDadazAru2::kMissingValue);
    m_counts.Count(SimOp::GetPriceField, close != ziDadazAru2::kMissingValue);
    Read(stockKey.GetPriceDiffString(format, last, close), SimOp::GetPriceDiffString);
}

} // namespace zisim
