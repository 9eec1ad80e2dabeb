/*
 * Drives one symbol's service objects through raw reference-counted pointers. The stock key comes
 * first and the quote, ticks and K-lines are fetched from it, so without a key the subscriptions
 * and the quote refresh answer false. Subscribing fills the tick table and the sorted K-line
 * vector, notifications push new values into whatever those two hold, and the reads pull fields
 * back out, pass them through the format helper and report to COpCounts whether each gave
 * something to show. Calls into the service are part of the result here, since SessionMain.cpp
 * compares them by operation, so a call added, merged or skipped matters even when its value is
 * not used.
 */
#include "bench/session/LeanKey.h"

#include <algorithm>
#include <charconv>

#include "sim/session/Market.h"
#include "sim/session/OpCounts.h"
#include "stockkey/MissingValues.h"

using VUZorodir::RTDataArgs;
using zisim::SimOp;

namespace {

const int kQuoteUpdateMode = 1;
const int kKDataKind = 1;
const int kPriceRadix = 10;

// A number's text for display, made where it is read.
bool DecimalText(long value) {
    // The longest 64-bit long, -9223372036854775808, takes 20 characters, so 24 are enough;
    // to_chars writes no terminator, and none is needed because only success is reported.
    char text[24];
    return std::to_chars(text, text + sizeof text, value).ec == std::errc();
}

} // namespace

// The empty initializer of m_apTicks sets each slot to null, which Tick, RefTick and the
// destructor rely on to tell a free slot from a held one.
CLeanKey::CLeanKey(VUZorodir::IVUZorodir& service, const char* symbol)
    : m_pKey(service.GetStockKey(symbol)), m_pQuote(nullptr), m_apTicks() {
    RefreshQuote();
}

// The key goes last because the K-line loop still calls it. That loop needs no null test: AddKData
// inserts nothing without a key, so a filled vector implies one.
CLeanKey::~CLeanKey() {
    for (VUZorodir::ISymbolTick* tick : m_apTicks) {
        if (tick)
            tick->Release();
    }
    for (const auto& entry : m_vecKData) {
        entry.second->Release();
        m_pKey->RemoveKDataRef(kKDataKind, entry.first);
    }
    if (m_pQuote)
        m_pQuote->Release();
    if (m_pKey)
        m_pKey->Release();
}

// A failed request or a null quote leaves m_pQuote null, so the next call tries again from
// RequestQuote. Once a quote is held, later calls only update it. The answer is whether Update
// returned non-zero.
bool CLeanKey::RefreshQuote() {
    if (!m_pKey)
        return false;
    if (!m_pQuote) {
        if (!m_pKey->RequestQuote() || !(m_pQuote = m_pKey->GetQuote()))
            return false;
    }
    return m_pQuote->Update(kQuoteUpdateMode) != 0;
}

// --- Subscriptions: a second one of an id takes another reference and keeps the first object ---

bool CLeanKey::RefTick(int tickId) {
    if (!m_pKey || !m_pKey->AddTickRef(tickId))
        return false;
    VUZorodir::ISymbolTick* tick = m_pKey->GetTick(tickId);
    if (!tick)
        return false;
    // The table keeps one object per id from 0 to 3. For id 4, or for id 2 when slot 2 is taken,
    // the object just fetched is released at once, yet the call still answers true because the key
    // has counted the reference.
    if (tickId < 0 || tickId >= kTickIds || m_apTicks[tickId])
        tick->Release();
    else
        m_apTicks[tickId] = tick;
    return true;
}

bool CLeanKey::UnrefTick(int tickId) {
    if (!m_pKey || !m_pKey->RemoveTickRef(tickId))
        return false;
    if (VUZorodir::ISymbolTick* tick = Tick(tickId)) {
        tick->Release();
        // Clearing the slot keeps the destructor from releasing the object again and makes Notify
        // skip this id.
        m_apTicks[tickId] = nullptr;
    }
    return true;
}

bool CLeanKey::AddKData(int freq) {
    if (!m_pKey || !m_pKey->AddKDataRef(kKDataKind, freq))
        return false;
    VUZorodir::ISymbolInstantKData* kdata = m_pKey->GetKData(kKDataKind, freq);
    if (!kdata)
        return false;
    kdata->UpdateRT(1, 0);
    kdata->UpdateHist(0, 0, -1, -1, 0);
    // The vector stays sorted with one entry per frequency. With 1, 5 and 15 held, adding 5 finds
    // the existing entry and releases the new object, while adding 10 inserts it before 15.
    const auto at =
        std::lower_bound(m_vecKData.begin(), m_vecKData.end(), std::make_pair(freq, kdata),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at != m_vecKData.end() && at->first == freq)
        kdata->Release();
    else
        m_vecKData.insert(at, std::make_pair(freq, kdata));
    return true;
}

bool CLeanKey::RemoveKData(int freq) {
    if (!m_pKey || !m_pKey->RemoveKDataRef(kKDataKind, freq))
        return false;
    for (auto at = m_vecKData.begin(); at != m_vecKData.end(); ++at) {
        if (at->first == freq) {
            at->second->Release();
            m_vecKData.erase(at);
            return true;
        }
    }
    return false;
}

VUZorodir::ISymbolInstantKData* CLeanKey::KData(int freq) const {
    for (const auto& entry : m_vecKData) {
        if (entry.first == freq)
            return entry.second;
    }
    return nullptr;
}

// --- Notifications ---

void CLeanKey::Apply(RTDataArgs& record, VUZorodir::ISymbolTick& tick) {
    tick.Update(record.nValue1, record.nValue2);
    // Only tick id 1 also feeds the K-lines, and it feeds each held frequency; other ids stop at
    // their own tick object.
    if (record.nTickID == 1) {
        for (const auto& entry : m_vecKData)
            entry.second->UpdateRT(record.nValue1, record.nValue2);
    }
}

// Records whose id has no held tick are passed over. The pointers appended to applied point into
// the caller's array, so that must outlive their use; the list is not cleared here, and entries
// already in it count towards the answer.
bool CLeanKey::Notify(RTDataArgs* records, int count, std::vector<RTDataArgs*>& applied) {
    for (RTDataArgs* record = records; record < records + count; ++record) {
        if (VUZorodir::ISymbolTick* tick = Tick(record->nTickID)) {
            Apply(*record, *tick);
            applied.push_back(record);
        }
    }
    // One refresh serves the whole batch, and it runs even when no record was applied.
    const bool quoted = RefreshQuote();
    return !applied.empty() || quoted;
}

// Leaves the quote alone, unlike Notify, so a caller going record by record has to call
// RefreshQuote itself.
bool CLeanKey::NotifyOne(RTDataArgs* record, std::vector<RTDataArgs*>& applied) {
    VUZorodir::ISymbolTick* tick = Tick(record->nTickID);
    if (!tick)
        return false;
    Apply(*record, *tick);
    applied.push_back(record);
    return true;
}

void CLeanKey::MinuteData() {
    for (const auto& entry : m_vecKData)
        entry.second->OnMinData();
}

bool CLeanKey::Sunrise() {
    for (const auto& entry : m_vecKData)
        entry.second->OnSunrise();
    return RefreshQuote();
}

bool CLeanKey::HistoryChange(const zisim::HistChange& change, int& bar, int& last) {
    VUZorodir::ISymbolInstantKData* kdata = KData(change.nFreq);
    if (!kdata)
        return false;
    // The update comes before both lookups, so the indexes describe the bars after the change.
    // When the frequency is not held, bar and last stay untouched.
    kdata->UpdateHist(static_cast<std::int32_t>(change.nDay),
                      static_cast<std::int32_t>(change.nBarTime), change.nOpen, change.nClose,
                      static_cast<std::int32_t>(change.nVolume));
    bar = kdata->FindIndex(static_cast<std::int32_t>(change.nBarTime), -1);
    last = kdata->FindIndex(static_cast<std::int32_t>(change.nLastTime), -1);
    return true;
}

// --- Reads ---

bool CLeanKey::PriceText(VUZorodir::IFormatHelper& format, int value) {
    // A price of 0 or below ends here without a GetAttr call.
    const VUZorodir::StockAttr* attr = value > 0 ? Attr() : nullptr;
    if (!attr)
        return false;
    std::int32_t spread = 0;
    format.FindSpread(attr, value, &spread);
    return !format.FormatPrice(value, kPriceRadix, attr->nDecimal, spread).IsEmpty();
}

void CLeanKey::ReadQuote(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts) {
    if (!m_pQuote)
        return; // nothing to show, as the library's getters show nothing
    for (int field : {zisim::kFieldLast, zisim::kFieldBid, zisim::kFieldAsk})
        counts.Count(SimOp::GetPriceFieldString, PriceText(format, m_pQuote->GetField(field)));
    // Zero is a volume that can be shown, whereas a price must be above zero.
    const std::int32_t volume = m_pQuote->GetField(zisim::kFieldVolume);
    counts.Count(SimOp::GetVolumeFieldString,
                 volume >= 0 && !format.FormatVolume(volume, 0, 0).IsEmpty());
    const std::int32_t last = m_pQuote->GetField(zisim::kFieldLast);
    counts.Count(SimOp::GetPriceField, last > 0);
    const std::int32_t close = m_pQuote->GetField(zisim::kFieldPrevClose);
    counts.Count(SimOp::GetPriceField, close > 0);
    const VUZorodir::StockAttr* attr = Attr();
    // A missing price does not skip the call: with last 105 and close 0, the helper gets 105 and
    // kMissingValue. Only a missing attribute record does.
    counts.Count(SimOp::GetPriceDiffString,
                 attr &&
                     !format
                          .GetPriceDiffString(attr, last > 0 ? last : ziDadazAru2::kMissingValue,
                                              close > 0 ? close : ziDadazAru2::kMissingValue)
                          .IsEmpty());
    counts.Count(SimOp::GetFieldString, DecimalText(m_pQuote->GetField(zisim::kFieldTrades)));
    counts.Count(SimOp::GetField, true);
    // The value is dropped; the call is made for its own sake, as the read counted just above.
    m_pQuote->GetField(zisim::kFieldHigh);
}

void CLeanKey::ReadTicks(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts) {
    VUZorodir::ISymbolTick* trades = Tick(zisim::kTickTrades);
    VUZorodir::ISymbolTick* book = m_pKey ? Tick(zisim::kTickBook) : nullptr;
    counts.Count(SimOp::GetTickPriceFieldString,
                 PriceText(format, trades ? trades->GetField(0, 0) : 0));
    // Without a trades tick the missing-volume value is still formatted, so FormatVolume is called
    // either way.
    const double volume = trades && m_pKey ? trades->GetField(0, 1) : ziDadazAru2::kMissingVolume;
    counts.Count(SimOp::GetTickVolumeFieldString, !format.FormatVolume(volume, 0, 0).IsEmpty());
    counts.Count(SimOp::GetTickFieldString, DecimalText(trades ? trades->GetField(0, 1) : 0));
    counts.Count(SimOp::GetTickSize, trades && trades->GetTickSize() > 0);
    counts.Count(SimOp::GetTickPriceField, book && book->GetField(0, 0) > 0);
    counts.Count(SimOp::GetTickPriceFieldString,
                 PriceText(format, book ? book->GetField(0, 1) : 0));
}

void CLeanKey::ReadChart(int freq, zisim::COpCounts& counts) {
    counts.Count(SimOp::GetKData, m_pKey && KData(freq));
    const VUZorodir::StockAttr* attr = Attr();
    counts.Count(SimOp::GetDecimalPoint, attr && attr->nDecimal > 0);
    VUZorodir::ISymbolTick* trades = Tick(zisim::kTickTrades);
    counts.Count(SimOp::GetTickField, trades && trades->GetField(0, 0) > 0);
}

void CLeanKey::ReadRow(VUZorodir::IFormatHelper& format, zisim::COpCounts& counts) {
    const std::int32_t last = m_pQuote ? m_pQuote->GetField(zisim::kFieldLast) : 0;
    counts.Count(SimOp::GetPriceFieldString, PriceText(format, last));
    // Without a quote this is -1 and not 0, because 0 would pass the test below and be formatted
    // as a real volume.
    const std::int32_t volume = m_pQuote ? m_pQuote->GetField(zisim::kFieldVolume) : -1;
    counts.Count(SimOp::GetVolumeFieldString,
                 volume >= 0 && !format.FormatVolume(volume, 0, 0).IsEmpty());
    // Reads the same field a second time on purpose: reusing the earlier value would drop a
    // GetField call.
    const std::int32_t again = m_pQuote ? m_pQuote->GetField(zisim::kFieldLast) : 0;
    const std::int32_t close = m_pQuote ? m_pQuote->GetField(zisim::kFieldPrevClose) : 0;
    counts.Count(SimOp::GetPriceField, again > 0);
    counts.Count(SimOp::GetPriceField, close > 0);
    const VUZorodir::StockAttr* attr = Attr();
    counts.Count(SimOp::GetPriceDiffString,
                 attr &&
                     !format
                          .GetPriceDiffString(attr, again > 0 ? again : ziDadazAru2::kMissingValue,
                                              close > 0 ? close : ziDadazAru2::kMissingValue)
                          .IsEmpty());
}
