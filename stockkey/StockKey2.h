/// \file
/// CStockKey2: the library's object for one traded symbol, bound to the service's key for it.
///
/// Owns one service reference to each object it points at: the key (m_pStockKey), the quote
/// (m_pQuote, bound lazily by UpdateQuote), and every tick object and K-line object in
/// m_keyData. All of them are given back in one place, Release(), which the destructor runs.
/// Copies are allowed: they share a table of holder counts, so that each reference is given
/// back once, by the last copy that holds it, whichever copy goes first.
///
/// Calls that change state: Create, UpdateQuote (binds the quote), Release, RefTickID and
/// SubscribeTickID, UnrefTickID, AddRefKData and SubscribeKData, RemoveRefKData, the copy
/// operations. The getters and the
/// notifications read and pass on; they never keep anything.
///
/// Calls from inside a call. The service may call back into the host from inside any call,
/// and the host may then call this stock key again. The getters (and copying from it) answer
/// as always. Every other call (Create, UpdateQuote, Release, the subscriptions, the
/// notifications, assignment), made while another of those is still inside the service, is
/// refused: it does nothing and gives its failure result (false; Release and assignment leave
/// the stock key as it is). So no walk over its maps and no binding ever sees them changed
/// from under it. A getter holds nothing across its one service call, so what is called from
/// inside a getter is not refused. A stock key must not be destroyed from inside one of its
/// own calls: the call would go on in freed memory. The pool never lets go of one during a
/// pool call that is using it, and refuses a change that would let go of one whose own call
/// is under way; the checked build of the library stops with a message naming the call when a
/// stock key is destroyed under it, and when two threads call one stock key at once. What a
/// release walk has given back is gone from the stock key before it goes: a getter or a copy
/// made from inside the walk finds only what is still held.
///
/// Running out of memory. The exception reaches the caller and every reference is still
/// given back exactly once. The stock key's own allocations come before the service is asked
/// for anything. When a service call throws after the service accepted another of the same
/// call (GetTick after AddTickRef, GetKData after AddKDataRef), the accepted one is taken back
/// before the exception passes on; a null answer, by contrast, leaves it taken, and
/// UnrefTickID or RemoveRefKData drops it.
///
/// A service that throws. The give-backs (Release of the key, the quote, a tick object or a
/// K-line object, and RemoveKDataRef) should not throw. When one does, the release walk still
/// gives back every other reference exactly once, in its order; the one that threw counts as
/// given back and is never asked for again. Release, Create and assignment then pass the
/// first exception on, the stock key left unbound; later exceptions are dropped (one thrown
/// by pointer as a CException is deleted). The destructor drops them all, so a stock key that
/// a pool lets go never ends the process. Any other service call (or a format helper's) that
/// throws passes its exception on, the stock key left as running out of memory there leaves
/// it; a notification keeps the records it applied before. The table by call:
/// docs/RELIABILITY.md, "A service that throws". The service must outlive the stock key,
/// whose release and getters call the service's objects ("A service that is gone").
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/Export.h"
#include "platform/String.h"
#include "service/Interfaces.h"
#include "stockkey/MissingValues.h"
#include "stockkey/SeriesRef.h"
#include "stockkey/StockKeyData.h"

class CSharedRefs;

/// The library's object for one traded symbol, bound to the service's key for it.
///
/// Owns one service reference to each object it points at: the key, the quote, each tick and
/// K-line object; Release() and the destructor give them back, once each, also among copies.
/// Changes state: Create, UpdateQuote, Release, the subscriptions, assignment; the getters and
/// the notifications keep nothing. One thread at a time. The service may call back from
/// inside any call: a change made from there is refused, a getter answers. Running out of
/// memory, a service that throws or is gone: stockkey/StockKey2.h.
class ZIDADAZARU2_API CStockKey2 {
public:
    /// \name Construction, copying and binding
    ///@{

    /// An unbound stock key: no key, no quote, no subscriptions.
    CStockKey2();
    /// The copy names the same service references; each is still given back exactly once.
    CStockKey2(const CStockKey2& other);
    /// Gives back what this stock key held (unless another copy still holds it), then copies.
    CStockKey2& operator=(const CStockKey2& other);
    /// Gives back everything the stock key holds, as Release() does.
    virtual ~CStockKey2();

    /// Gives this stock key when `key` is non-null, else null. Stores nothing.
    CStockKey2* Create(VUZorodir::IStockKey* key);
    /// Binds to the service's key for `symbol` (IVUZorodir::GetStockKey). False only for a
    /// null service: when the service gives no key, the result is true and the stock key
    /// stays unbound (GetAttr() then gives null). A stock key that is already bound gives
    /// back what it holds first. `flag` is not used.
    bool Create(VUZorodir::IVUZorodir* service, const CString& symbol, bool flag);
    /// Binds the quote on first use (RequestQuote, GetQuote), then Update(1) on it. True when
    /// that update succeeded; false without a key or while no quote can be bound, which the
    /// next call tries again.
    bool UpdateQuote();
    /// Whether `id` names this stock key's symbol (IStockKey::IsMyID). False for an empty
    /// text, asking nothing, and without a key.
    bool IsMyID(const CString& id);
    /// Gives back ticks, K-line objects (each with RemoveKDataRef), quote and key, in that order.
    void Release();
    ///@}

    /// \name Quote and attribute fields
    /// Read anew on every call; nothing is kept. A quote field id goes to
    /// ISymbolQuote::GetField unchanged: which field an id names is the service's. A format
    /// helper is the caller's, for the one call. What a getter gives when something it needs
    /// is missing is named in stockkey/MissingValues.h.
    ///@{

    /// The quote field `fieldId`, every value passed; kMissingValue without a quote.
    LONG GetField(int fieldId);
    /// The quote field `fieldId` as a price: the value when above 0, else kMissingValue (also
    /// without a quote).
    LONG GetPriceField(int fieldId);
    /// The quote field `fieldId` as a volume: the value, 0 included; kMissingVolume for a
    /// negative value, kNoQuoteVolume without a quote.
    double GetVolumeField(int fieldId);
    /// The quote field `fieldId` in decimal, every value written; empty without a quote or
    /// without `formatHelper`, which is only tested for null, never called. `format1` and
    /// `format2` are not used: the argument list is that of GetVolumeFieldString.
    CString GetFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int format1,
                           int format2);
    /// The quote field `fieldId` as price text: IFormatHelper::FindSpread, then FormatPrice
    /// with radix 10, the attribute record's decimal places and that spread. Empty without
    /// `formatHelper` or a quote; kNoPriceText for a value of 0 or less, and without key or
    /// attribute record.
    CString GetPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId);
    /// The quote field `fieldId` as volume text: IFormatHelper::FormatVolume, with `format1`
    /// and `format2` passed through unchanged. Empty without `formatHelper` or a quote, and
    /// for a negative value.
    CString GetVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int format1,
                                 int format2);
    /// IFormatHelper::GetPriceDiffString for the attribute record and `value1` and `value2`,
    /// passed through; kNoPriceText without `formatHelper`, key or attribute record.
    CString GetPriceDiffString(VUZorodir::IFormatHelper* formatHelper, LONG value1,
                               LONG value2) const;
    /// IFormatHelper::FindSpread for the attribute record, `price` and `spread`, and its
    /// result; 1 without key, `formatHelper` or attribute record, `*spread` then untouched.
    LONG FindSpread(VUZorodir::IFormatHelper* formatHelper, LONG price, int* spread);
    /// The key's attribute record as IStockKey::GetAttr gives it, owned by the service and
    /// not to be kept. Null when the key gives none, and when the stock key is unbound:
    /// that is how a host sees that the service knew no key for the symbol, which
    /// CStockkeyPoolMgr2::AddPoolStockKey registers all the same.
    const VUZorodir::StockAttr* GetAttr();
    /// Attribute field 110 or 111 (32-bit), or 112 (signed 16-bit, widened); kMissingValue
    /// for any other `fieldId`, and without key or attribute record.
    LONG GetAttrField(int fieldId);
    /// Kind 1: the identifier (option 7: cut before its last "."); kind 2: the second text.
    /// Trailing white space is removed. `option` matters for kind 1 only, and only 7 changes
    /// the text; the third argument is not used (the pool passes -1). kUndefinedText for
    /// another `kind`, and without key or attribute record.
    CString GetAttrFieldString(int kind, int option, int);
    /// The attribute record's count of decimal places of prices; 0 without key or record.
    int GetDecimalPoint() const;
    /// IStockKey::GetDBLotSize for `freq`, passed on; 0 without a key.
    LONG GetDBLotSize(VUZorodir::FREQ_TYPE freq) const;
    /// Always 1.
    LONG GetTradingUnit();
    /// True only when attribute field 110 is 6 and field 111 is 1.
    bool IsTFXStockM();
    ///@}

    /// \name Tick subscriptions
    /// A tick series is named by its tick id, passed to the service as it is. `selector1`
    /// and `selector2` go to ISymbolTick::GetField unchanged, in this order: which value
    /// they pick is the service's. `format1` and `format2` go to IFormatHelper::FormatVolume
    /// from GetTickVolumeFieldString; the other two text getters accept them and do not use
    /// them. A text getter gives the empty text without `formatHelper`.
    ///@{

    /// Subscribes the tick series `tickId`: IStockKey::AddTickRef, then GetTick. True when
    /// subscribed. The stock key does not count subscriptions: a second one takes another
    /// AddTickRef and keeps the first object, and the first UnrefTickID ends both.
    bool RefTickID(int tickId);
    /// RefTickID, telling what it left at the service: kSubscribed where the series is
    /// subscribed after the call; kReferenceOnly where the service took the reference but
    /// GetTick gave no object and the series is not subscribed (RefTickID's false with a
    /// reference to give back by UnrefTickID); kRefused where nothing was taken. Where the
    /// series was subscribed already and the service gave no second object, the reference
    /// joins it: kSubscribed, though RefTickID gives false, and the first UnrefTickID ends both
    /// as for any second subscription.
    ziDadazAru2::SeriesRef SubscribeTickID(int tickId);
    /// Drops one service subscription (IStockKey::RemoveTickRef) and ends the tick id's
    /// entry. True when the service accepted, also for a tick id never subscribed; false
    /// without a key, and when refused (the series then stays subscribed).
    bool UnrefTickID(int tickId);
    /// The value the selectors pick, every value passed; 0 for a tick id not subscribed.
    LONG GetTickField(int tickId, int selector1, int selector2);
    /// The same as a price: the value when above 0, else kMissingValue; kMissingValue
    /// without a key and for a tick id not subscribed.
    LONG GetTickPriceField(int tickId, int selector1, int selector2);
    /// The same as a double, every value passed; kMissingVolume without a key and for a tick
    /// id not subscribed.
    double GetTickVolumeField(int tickId, int selector1, int selector2);
    /// GetTickField in decimal ("0" for a tick id not subscribed); `formatHelper` is only
    /// tested for null.
    CString GetTickFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId, int selector1,
                               int selector2, int format1, int format2);
    /// GetTickField as price text, made as GetPriceFieldString makes it; kNoPriceText for a
    /// value of 0 or less (a tick id not subscribed included), and without key or attribute
    /// record.
    CString GetTickPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                    int selector1, int selector2, int format1, int format2);
    /// IFormatHelper::FormatVolume of GetTickVolumeField (kMissingVolume too) with `format1`
    /// and `format2`.
    CString GetTickVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                     int selector1, int selector2, int format1, int format2);
    /// The length of the series (ISymbolTick::GetTickSize); 0 for a tick id not subscribed.
    int GetTickSize(int tickId);
    /// Applies each record of a subscribed tick id, appends its address to `appliedRecords`,
    /// feeds tick id 1 to the K-line objects, then refreshes the quote.
    ///
    /// For an array of `count` records, the host's: each record's two values go to
    /// ISymbolTick::Update and, for tick id 1, to every K-line object's UpdateRT. Records of
    /// tick ids not subscribed are skipped. `appliedRecords` is only appended to. True when
    /// it is not empty afterwards (what it held before counts) or the quote refresh
    /// succeeded; false for null `records`, with nothing done.
    bool OnSymbolTickNotify(VUZorodir::RTDataArgs* records, int count,
                            std::vector<VUZorodir::RTDataArgs*>& appliedRecords);
    /// The same for one record, without the quote refresh.
    ///
    /// For records that come one at a time, where the quote is not to be refreshed with each
    /// (OnSymbolQuoteNotify refreshes it); OnSymbolTickNotify takes a whole array and
    /// refreshes the quote once after it. True exactly when `record` is non-null and its tick
    /// id is subscribed, that is, when it was applied and appended.
    bool OnSymbolTickListNotify(VUZorodir::RTDataArgs* record,
                                std::vector<VUZorodir::RTDataArgs*>& appliedRecords);
    ///@}

    /// \name K-line references and symbol notifications
    /// K-line data is named by its frequency, passed to the service as it is
    /// (IStockKey::AddKDataRef(1, freq) and the like). A notification reaches the
    /// frequencies referenced when it comes, in ascending frequency.
    ///@{

    /// References the K-line data of `freq`: IStockKey::AddKDataRef, then GetKData, on whose
    /// object UpdateRT(1, 0) and UpdateHist(0, 0, -1, -1, 0) are called before it is kept.
    /// True when referenced. As with ticks, a second reference takes another AddKDataRef and
    /// keeps the first object.
    bool AddRefKData(int freq);
    /// AddRefKData, telling what it left at the service, as SubscribeTickID does: a
    /// kReferenceOnly reference (GetKData gave no object, the frequency not referenced) goes
    /// back by RemoveRefKData, which then gives false, there being no entry.
    ziDadazAru2::SeriesRef SubscribeKData(int freq);
    /// Drops one service reference (IStockKey::RemoveKDataRef) and ends the frequency's
    /// entry. True only when the service accepted and the frequency was referenced: unlike
    /// UnrefTickID, false for a frequency never referenced, after the service call.
    bool RemoveRefKData(int freq);
    /// Always true; calls nothing and changes nothing. The argument is not used.
    bool RefTAData(int);
    /// The referenced object, without a reference of its own for the caller.
    ///
    /// Null without a key and for a frequency not referenced. The caller does not Release it;
    /// it stays valid until the frequency's entry goes.
    VUZorodir::ISymbolInstantKData* GetKData(int freq);
    /// A change of the history of `freq`: UpdateHist(hist1, hist2, hist3, hist4, hist5) on
    /// that frequency's object alone, then `index1` = FindIndex(hist2, -1) and `index2` =
    /// FindIndex(lookupValue, -1). The values are the service's, passed through. False, with
    /// the indexes left as they were, for a frequency not referenced.
    bool OnHistDataChangeNotify(int freq, LONG hist1, LONG hist2, LONG lookupValue, int hist3,
                                int hist4, LONG hist5, int& index1, int& index2);
    /// Minute data: OnMinData on every K-line object. True; the quote is not refreshed.
    bool OnMinDataNotify();
    /// The symbol's sunrise, a new trading day: OnSunrise on every K-line object, then
    /// UpdateQuote(), whose result it gives.
    bool OnSymbolSunriseNotify();
    /// The quote changed: UpdateQuote(), whose result it gives. The K-line objects are not
    /// told.
    bool OnSymbolQuoteNotify();
    ///@}

private:
    bool IsPricelegal(LONG price);
    bool UpdateTick(int tickId, int value1, int value2);
    bool UpdateHistK(LONG hist1, LONG hist2, int hist3, int hist4, LONG hist5);
    bool UpdateRTK(int value1, int value2);

    // The members every guarded call reads come first, within a cache line of each other.
    VUZorodir::IStockKey* m_pStockKey;
    VUZorodir::ISymbolQuote* m_pQuote;
    // This stock key's calls that are under way (more than one only from inside a call).
    int m_nCallsUnderWay;
    CStockKeyData m_keyData;
    // Shared by the copies of one stock key; null until a copy is made.
    mutable boost::shared_ptr<CSharedRefs> m_spSharedRefs;

    // The pool asks whether a call is under way before it lets a stock key go.
    friend class CStockKeyCalls;
};
