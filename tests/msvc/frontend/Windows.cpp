/*
 * Plays the windows of a front end on top of the stock key pool. A window takes one use of its
 * symbol when it is built and gives it back on closing, either by symbol or through the key. Tick
 * and chart windows take a second reference on the key itself, which has to be dropped before the
 * use that keeps the key within reach. Paint methods read the key's texts and raw numbers and put
 * them on one CLine, which goes out with Write. A watchlist works on the pool directly and is
 * known by its list number.
 */
#include "Windows.h"

#include "HostFormat.h"
#include "Output.h"

namespace host {

namespace {

// The service's quote fields and tick selectors (HostService.cpp).
constexpr int kPriceField = 1, kVolumeField = 2, kReferenceField = 3;
constexpr int kLastRecord = -1, kPriceColumn = 0, kVolumeColumn = 1;
// FormatVolume's format1: thousands grouped.
constexpr int kGrouped = 1;

} // namespace

// ---- CWindow -------------------------------------------------------------------------------

CWindow::CWindow(CStockkeyPoolMgr2& pool, const char* symbol, bool keep)
    : m_pool(pool), m_symbol(symbol), m_open(pool.AddPoolStockKey(symbol, keep, false)) {}

// Only checks and gives nothing back, so Close, CloseTicks or CloseChart must have run before. The
// derived part is already gone here, and its subscription could no longer be ended. A window the
// pool refused was never open and passes.
CWindow::~CWindow() {
    Expect(!m_open, "every window is closed before it goes");
}

// False means either that the window was closed already or that the pool answered false.
bool CWindow::Close() {
    if (!m_open)
        return false;
    // Cleared before the pool is asked, so that one use is given back at most once, whatever the
    // pool answers.
    m_open = false;
    return m_pool.DelPoolStockKey(m_symbol);
}

// A null key changes nothing: the window stays open, and the destructor's check will report it.
bool CWindow::CloseByKey(CStockKey2* key) {
    if (!m_open || !key)
        return false;
    m_open = false;
    return m_pool.DelPoolStockKey(key);
}

// ---- CQuoteWindow --------------------------------------------------------------------------

CQuoteTexts CQuoteWindow::Paint(VUZorodir::IFormatHelper* format) {
    // The key is used as it was looked up, so paint only while the window is open.
    CStockKey2* key = Key();
    // The change text and the band are worked out from these raw numbers, not from the formatted
    // texts.
    const LONG price = key->GetPriceField(kPriceField);
    const LONG reference = key->GetField(kReferenceField);
    // Braces: the getters run in this order with every compiler.
    const CQuoteTexts texts{key->GetPriceFieldString(format, kPriceField),
                            key->GetVolumeFieldString(format, kVolumeField, kGrouped, 0),
                            key->GetFieldString(format, kReferenceField, 0, 0),
                            key->GetPriceDiffString(format, price, reference)};
    // An output of FindSpread; the 0 gives the line a defined number if the call leaves it alone.
    int spread = 0;
    const LONG band = key->FindSpread(format, price, &spread);
    CLine("quote")
        .Word(Symbol())
        .Word("price")
        .Quoted(texts.price)
        .Int(price)
        .Word("volume")
        .Quoted(texts.volume)
        .Int(WholeVolume(key->GetVolumeField(kVolumeField)))
        .Word("reference")
        .Quoted(texts.reference)
        .Word("change")
        .Quoted(texts.change)
        .Word("band")
        .Int(band)
        .Word("spread")
        .Int(spread)
        .Write();
    return texts;
}

void CQuoteWindow::PaintAttributes() {
    CStockKey2* key = Key();
    CLine("attributes")
        .Word(Symbol())
        .Word("id")
        .Quoted(key->GetAttrFieldString(1, 7, -1))
        .Word("full")
        .Quoted(key->GetAttrFieldString(1, 0, -1))
        .Word("name")
        .Quoted(key->GetAttrFieldString(2, 0, -1))
        .Word("fields")
        .Int(key->GetAttrField(110))
        .Int(key->GetAttrField(111))
        .Int(key->GetAttrField(112))
        .Word("decimals")
        .Int(key->GetDecimalPoint())
        .Word("lot")
        .Int(key->GetDBLotSize(VUZorodir::FREQ_DAY))
        .Int(key->GetDBLotSize(VUZorodir::FREQ_MIN1))
        .Word("unit")
        .Int(key->GetTradingUnit())
        .Word("futures")
        .YesNo(key->IsTFXStockM())
        .Write();
}

// ---- CTickWindow ---------------------------------------------------------------------------

CTickWindow::CTickWindow(CStockkeyPoolMgr2& pool, const char* symbol, int tickId)
    : CWindow(pool, symbol, false), m_tickId(tickId), m_subscribed(false) {
    // Without a use there is no key to subscribe through. The result is kept, so that CloseTicks
    // ends only a subscription that was really taken.
    if (IsOpen())
        m_subscribed = Key()->RefTickID(tickId);
}

bool CTickWindow::OnRecords(VUZorodir::RTDataArgs* records, int count) {
    // The vector holds pointers, not copies: Applied() is of use only as long as the records it
    // points to.
    m_applied.clear();
    return Key()->OnSymbolTickNotify(records, count, m_applied);
}

bool CTickWindow::OnRecord(VUZorodir::RTDataArgs* record) {
    return Key()->OnSymbolTickListNotify(record, m_applied);
}

void CTickWindow::Paint(VUZorodir::IFormatHelper* format) {
    CStockKey2* key = Key();
    // Text and raw number of the same cell stand side by side, so a formatting difference can be
    // told from a data difference.
    CLine("ticks")
        .Word(Symbol())
        .Word("series")
        .Int(m_tickId)
        .Word("records")
        .Int(key->GetTickSize(m_tickId))
        .Word("last")
        .Quoted(key->GetTickPriceFieldString(format, m_tickId, kLastRecord, kPriceColumn, 0, 0))
        .Int(key->GetTickPriceField(m_tickId, kLastRecord, kPriceColumn))
        .Word("field")
        .Quoted(key->GetTickFieldString(format, m_tickId, kLastRecord, kPriceColumn, 0, 0))
        .Int(key->GetTickField(m_tickId, kLastRecord, kPriceColumn))
        .Word("volume")
        .Quoted(key->GetTickVolumeFieldString(format, m_tickId, kLastRecord, kVolumeColumn,
                                              kGrouped, 0))
        .Int(WholeVolume(key->GetTickVolumeField(m_tickId, kLastRecord, kVolumeColumn)))
        .Write();
}

bool CTickWindow::CloseTicks() {
    // Runs before Close, while the use still keeps the key in the pool. A refused or already ended
    // subscription stops at the flag, and no key is looked up.
    const bool unsubscribed = m_subscribed && Key()->UnrefTickID(m_tickId);
    m_subscribed = false;
    // The result is dropped: a window that never subscribed returns false even when its use was
    // given back.
    Close();
    return unsubscribed;
}

// ---- CChartWindow --------------------------------------------------------------------------

CChartWindow::CChartWindow(CStockkeyPoolMgr2& pool, const char* symbol, int freq)
    : CWindow(pool, symbol, false), m_freq(freq), m_referenced(false) {
    // A refused reference still leaves the window open; CloseChart then gives back the use alone.
    if (IsOpen())
        m_referenced = Key()->AddRefKData(freq);
}

CBars* CChartWindow::Bars() const {
    // The stock key hands back what this front end's own service made.
    return static_cast<CBars*>(Key()->GetKData(m_freq));
}

bool CChartWindow::OnHistoryChanged(std::int32_t from, std::int32_t shown, int& fromIndex,
                                    int& shownIndex) {
    // 1: bars changed; 0 and 2: the first and last series of the chart; no history id.
    return Key()->OnHistDataChangeNotify(m_freq, 1, from, shown, 0, 2, 0, fromIndex, shownIndex);
}

void CChartWindow::Paint() {
    const CBars* bars = Bars();
    CLine line("chart");
    line.Word(Symbol()).Word("freq").Int(m_freq);
    if (!bars) {
        line.Word("no data").Write();
        return;
    }
    line.Word("bars")
        .Int(bars->BarCount())
        .Word("close")
        .Int(bars->LastBar().close)
        .Word("volume")
        .Int(bars->LastBar().volume)
        .Word("updates")
        .Int(bars->RealTimeUpdates())
        .Word("history")
        .Int(bars->HistoryUpdates())
        .Word("from")
        .Int(bars->LastHistFrom())
        .Word("minute")
        .Int(bars->MinuteData())
        .Word("sunrise")
        .Int(bars->Sunrises())
        .Write();
}

bool CChartWindow::CloseChart() {
    CStockKey2* key = Key();
    // On a second call m_referenced is false, so the key is not touched even if the lookup gave
    // null, and CloseByKey stops at its own check.
    const bool dropped = m_referenced && key->RemoveRefKData(m_freq);
    m_referenced = false;
    // The same key serves both steps; the K-line reference goes first, while the use is still
    // held.
    CloseByKey(key);
    return dropped;
}

// ---- CWatchlist ----------------------------------------------------------------------------

CWatchlist::CWatchlist(CStockkeyPoolMgr2& pool, const char* symbols)
    : m_pool(pool), m_number(pool.AddQuoteListWithData(symbols, true, false)) {}

// The list keeps its number, so Number() is the same before and after.
bool CWatchlist::Change(const char* symbols) {
    return m_pool.UpdateQuoteListWithData(m_number, symbols, true, false);
}

// Goes by the symbols alone; the list's number plays no part.
void CWatchlist::Refresh(LONG value, const char* symbols) {
    m_pool.UpdateStocksData(value, symbols);
}

// There is no destructor that does this, so the list ends only through this call.
bool CWatchlist::Close() {
    const bool removed = m_pool.RemoveQuoteListWithData(m_number);
    // IsOpen() is false from here on, whatever the pool answered.
    m_number = 0;
    return removed;
}

} // namespace host
