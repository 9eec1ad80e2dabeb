#include "stockkey/StockKey2.h"

#include <cstring>

#include <boost/make_shared.hpp>

#include "capi/internal/AppliedSink.h" // the C interface's list, for the notifications below
#include "platform/Exception.h"
#include "platform/internal/CallGuard.h"
#include "stockkey/internal/SharedRefs.h"
#include "stockkey/internal/StockKeyCalls.h"
#include "stockkey/internal/SubscriptionKind.h"

using VUZorodir::IFormatHelper;
using VUZorodir::ISymbolInstantKData;
using VUZorodir::ISymbolTick;
using VUZorodir::RTDataArgs;
using VUZorodir::StockAttr;

namespace {

const int kQuoteUpdateMode = 1;
const int kPriceRadix = 10;
const int kIdentifierWidth = sizeof(StockAttr::szSymbolID);
const int kText2Width = sizeof(StockAttr::szText2);

// A sole stock key (never copied) holds every reference alone.
bool IsLastHolder(const boost::shared_ptr<CSharedRefs>& sharedRefs, const void* object) {
    return !sharedRefs || sharedRefs->DropHolder(object);
}

// A text field of the attribute record, read no further than its width.
CString FieldText(const char* field, int width) {
    const void* end = std::memchr(field, '\0', static_cast<size_t>(width));
    return CString(field, end ? static_cast<int>(static_cast<const char*>(end) - field) : width);
}

CString DecimalText(LONG value) {
    CString text;
    text.Format("%ld", static_cast<long>(value));
    return text;
}

// The getters and notifications below call these rather than the class's own members:
// a call from one exported member to another goes through the symbol table and is never
// inlined, which on the paths of every repaint and every tick costs more than the work.
bool IsLegalPrice(LONG price) {
    return price > 0;
}

void FeedKData(const CStockKeyData::KDataMap& kdata, int value1, int value2) {
    for (const auto& entry : kdata)
        entry.second->UpdateRT(value1, value2);
}

// The quote's first use: binds it.
bool BindQuote(VUZorodir::IStockKey& key, VUZorodir::ISymbolQuote*& quote) {
    if (!key.RequestQuote())
        return false;
    quote = key.GetQuote();
    return quote != nullptr;
}

// Binds the quote on first use, then refreshes it; small, so that every notification has it
// in line, and the binding apart.
inline bool RefreshQuote(VUZorodir::IStockKey* key, VUZorodir::ISymbolQuote*& quote) {
    if (!key || (!quote && !BindQuote(*key, quote)))
        return false;
    return quote->Update(kQuoteUpdateMode) != 0;
}

// Ends an exception that a release walk drops: one thrown by pointer is deleted, as its
// catcher must. Called from inside a handler only.
void DropThrown() noexcept {
    try {
        throw;
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
}

// A K-line object's K-data reference, given back after the object's Release threw.
void GiveBackKDataRefQuietly(VUZorodir::IStockKey& key, int freq) noexcept {
    try {
        CKDataKind::GiveBack(key, freq);
    } catch (...) {
        DropThrown();
    }
}

// Walks a table taken out of the stock key first, so that what a release calls back (a
// getter, a copy) finds only what is still held; the emptied block goes back after, for
// later subscriptions (nothing can subscribe from inside the walk). When a give-back throws,
// the rest still go back and the first exception passes on after them; later ones are
// dropped. The handler costs nothing until a give-back throws.
template <typename Table, typename Give> void GiveBackEach(Table& table, Give give) {
    if (table.empty())
        return; // most stock keys hold no series: a bind and a release pass here each
    Table walked;
    walked.Swap(table);
    const auto reuse = [&] {
        walked.Clear();
        if (table.empty())
            table.Swap(walked);
    };
    for (auto entry = walked.begin(); entry != walked.end(); ++entry) {
        try {
            give(*entry);
        } catch (...) {
            while (++entry != walked.end()) {
                try {
                    give(*entry);
                } catch (...) {
                    DropThrown();
                }
            }
            reuse();
            throw;
        }
    }
    reuse();
}

// Gives back every reference a stock key holds (unless another copy still holds it):
// ticks, K-line objects (each with the key's K-data reference), quote, key. Each leaves the
// stock key before it goes back. A give-back that throws ends this walk after its own table
// (or its K-line object's reference), with everything before it gone from the stock key:
// ReleaseRest runs it again for the rest.
void ReleaseHeld(VUZorodir::IStockKey*& key, VUZorodir::ISymbolQuote*& quote,
                 CStockKeyData& keyData, const boost::shared_ptr<CSharedRefs>& sharedRefs) {
    GiveBackEach(keyData.GetTickMap(), [&](const CStockKeyData::TickMap::Entry& tick) {
        if (IsLastHolder(sharedRefs, tick.second))
            tick.second->Release();
    });
    GiveBackEach(keyData.GetKDataMap(), [&](const CStockKeyData::KDataMap::Entry& entry) {
        // A copy's RemoveRefKData may have given the K-data reference back already.
        bool kdataRefGone = false;
        if (sharedRefs && !sharedRefs->DropHolder(entry.second, &kdataRefGone))
            return;
        const bool giveRef = key && !kdataRefGone;
        try {
            entry.second->Release();
        } catch (...) {
            // The reference is another one: it still goes back, and the first exception on.
            if (giveRef)
                GiveBackKDataRefQuietly(*key, entry.first);
            throw;
        }
        if (giveRef)
            CKDataKind::GiveBack(*key, entry.first);
    });
    if (VUZorodir::ISymbolQuote* held = quote) {
        quote = nullptr;
        if (IsLastHolder(sharedRefs, held))
            held->Release();
    }
    if (VUZorodir::IStockKey* held = key) {
        key = nullptr;
        if (IsLastHolder(sharedRefs, held))
            held->Release();
    }
}

// Calls `visit` with every service object that a stock key holds.
template <typename Visit>
void ForEachHeld(const CStockKeyData& keyData, const void* quote, const void* key, Visit visit) {
    for (const auto& tick : keyData.GetTickMap())
        visit(tick.second);
    for (const auto& kdata : keyData.GetKDataMap())
        visit(kdata.second);
    if (quote)
        visit(quote);
    if (key)
        visit(key);
}

// RefTickID and AddRefKData, and their Subscribe forms: the reference, then its object, which
// the table keeps unless it holds one for `id` already (the new one then goes back at once).
// A refused reference changes nothing; a null object leaves the reference taken, which the
// result tells. The room comes first, so that
// nothing needs memory once the service has accepted; if getting or preparing the object
// throws, the call fails as a whole: the object and the reference go back first. Both
// helpers take the stock key's own member `key` by reference and read it where they use it,
// as the members' own code did; by value, the compiler holds a copy across the service calls
// at a few instructions' cost.
template <class Kind>
ziDadazAru2::SeriesRef SubscribeOne(VUZorodir::IStockKey* const& key,
                                    CIdTable<typename Kind::Object>& table, int id) {
    using ziDadazAru2::SeriesRef;
    if (!key)
        return SeriesRef::kRefused;
    table.MakeRoom();
    if (!Kind::Add(*key, id))
        return SeriesRef::kRefused;
    typename Kind::Object* object = nullptr;
    try {
        object = Kind::Get(*key, id);
        if (object)
            Kind::Prepare(*object);
    } catch (...) {
        if (object)
            object->Release();
        Kind::GiveBack(*key, id);
        throw;
    }
    if (!object)
        return SeriesRef::kReferenceOnly;
    if (!table.Insert(id, object))
        object->Release();
    return SeriesRef::kSubscribed;
}

// What SubscribeTickID and SubscribeKData tell: a reference without its object joins a series
// the table holds already, which its give-back would end, so it counts as subscribed there.
template <class Object>
ziDadazAru2::SeriesRef Told(ziDadazAru2::SeriesRef result, CIdTable<Object>& table, int id) {
    using ziDadazAru2::SeriesRef;
    return result == SeriesRef::kReferenceOnly && table.Find(id) ? SeriesRef::kSubscribed : result;
}

// UnrefTickID and RemoveRefKData: the reference goes back, then the entry of `id`, whose
// object goes back by its last holder. A refused give-back leaves the entry in place. The
// service has accepted before anything changes here, so nothing allocates.
template <class Kind>
bool UnsubscribeOne(VUZorodir::IStockKey* const& key, CIdTable<typename Kind::Object>& table,
                    const boost::shared_ptr<CSharedRefs>& sharedRefs, int id) {
    if (!key || !Kind::GiveBack(*key, id))
        return false;
    // Out of the table before it is given back, so that nothing reaches it after.
    typename Kind::Object* object = table.Erase(id);
    if (!object)
        return Kind::kTrueWithoutObject;
    // A copy that still holds the object must not give this reference back again at its
    // release: the mark stays listed until the last holder spends it.
    if constexpr (Kind::kMarksGiveBack) {
        if (sharedRefs && sharedRefs->Holders(object) > 1)
            sharedRefs->MarkKDataRefGone(object);
    }
    if (IsLastHolder(sharedRefs, object))
        object->Release();
    return true;
}

} // namespace

// What a release walk left when a give-back threw: everything goes back, and every further
// exception is dropped. Each rerun starts where the last one threw, since what it gave back
// has left the stock key. The members run ReleaseHeld in a handler that needs only the stock
// key itself, so that a walk that does not throw costs what it did before.
void CStockKeyCalls::ReleaseRest(CStockKey2& stockKey) noexcept {
    for (;;) {
        try {
            ReleaseHeld(stockKey.m_pStockKey, stockKey.m_pQuote, stockKey.m_keyData,
                        stockKey.m_spSharedRefs);
            return;
        } catch (...) {
            DropThrown();
        }
    }
}

// --- Construction, copying and binding ---

CStockKey2::CStockKey2() : m_pStockKey(nullptr), m_pQuote(nullptr), m_nCallsUnderWay(0) {}

CStockKey2::CStockKey2(const CStockKey2& other)
    : m_pStockKey(other.m_pStockKey), m_pQuote(other.m_pQuote), m_nCallsUnderWay(0),
      m_keyData(other.m_keyData) {
    if (!m_pStockKey && !m_pQuote && m_keyData.GetTickMap().empty() &&
        m_keyData.GetKDataMap().empty())
        return;
    if (!other.m_spSharedRefs)
        other.m_spSharedRefs = boost::make_shared<CSharedRefs>();
    m_spSharedRefs = other.m_spSharedRefs;
    CSharedRefs& refs = *m_spSharedRefs;
    int added = 0;
    try {
        ForEachHeld(m_keyData, m_pQuote, m_pStockKey, [&](const void* object) {
            refs.AddHolder(object);
            ++added;
        });
    } catch (...) {
        // A copy that never came to be holds nothing: take back the holders it added.
        ForEachHeld(m_keyData, m_pQuote, m_pStockKey, [&](const void* object) {
            if (added-- > 0)
                refs.DropHolder(object);
        });
        throw;
    }
}

CStockKey2& CStockKey2::operator=(const CStockKey2& other) {
    if (this == &other)
        return *this;
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return *this;
    CStockKey2 copy(other);
    try {
        ReleaseHeld(m_pStockKey, m_pQuote, m_keyData, m_spSharedRefs);
    } catch (...) {
        // Left unbound, with everything given back; the copy goes.
        CStockKeyCalls::ReleaseRest(*this);
        throw;
    }
    std::swap(m_pStockKey, copy.m_pStockKey);
    std::swap(m_pQuote, copy.m_pQuote);
    m_keyData.Swap(copy.m_keyData);
    m_spSharedRefs.swap(copy.m_spSharedRefs);
    return *this;
}

CStockKey2::~CStockKey2() {
    CCallTrace::ExpectNoCallOf(this, "a CStockKey2");
    // Marked like any release, so that what the service calls back from inside it is
    // refused rather than change the tables that the release walks.
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    try {
        ReleaseHeld(m_pStockKey, m_pQuote, m_keyData, m_spSharedRefs);
    } catch (...) {
        // No exception leaves a destructor: the rest goes back, and the exception is dropped.
        DropThrown();
        CStockKeyCalls::ReleaseRest(*this);
    }
}

CStockKey2* CStockKey2::Create(VUZorodir::IStockKey* key) {
    return key ? this : nullptr;
}

bool CStockKey2::Create(VUZorodir::IVUZorodir* service, const CString& symbol, bool) {
    if (!service)
        return false;
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    // Rebinding must not leak what an earlier binding took.
    try {
        ReleaseHeld(m_pStockKey, m_pQuote, m_keyData, m_spSharedRefs);
    } catch (...) {
        // Left unbound, with everything given back: the exception passes on.
        CStockKeyCalls::ReleaseRest(*this);
        throw;
    }
    m_pStockKey = service->GetStockKey(symbol);
    return true;
}

bool CStockKey2::UpdateQuote() {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return RefreshQuote(m_pStockKey, m_pQuote);
}

bool CStockKey2::IsMyID(const CString& id) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (id.IsEmpty() || !m_pStockKey)
        return false;
    return m_pStockKey->IsMyID(id) != 0;
}

void CStockKey2::Release() {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return;
    try {
        ReleaseHeld(m_pStockKey, m_pQuote, m_keyData, m_spSharedRefs);
    } catch (...) {
        CStockKeyCalls::ReleaseRest(*this);
        throw;
    }
}

// --- Quote and attribute fields ---

LONG CStockKey2::GetField(int fieldId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    return m_pQuote ? m_pQuote->GetField(fieldId) : ziDadazAru2::kMissingValue;
}

LONG CStockKey2::GetPriceField(int fieldId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    // A quote is only ever held beside its key.
    if (!m_pQuote)
        return ziDadazAru2::kMissingValue;
    LONG value = m_pQuote->GetField(fieldId);
    return IsLegalPrice(value) ? value : ziDadazAru2::kMissingValue;
}

double CStockKey2::GetVolumeField(int fieldId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!m_pQuote)
        return ziDadazAru2::kNoQuoteVolume;
    LONG value = m_pQuote->GetField(fieldId);
    return value < 0 ? ziDadazAru2::kMissingVolume : static_cast<double>(value);
}

CString CStockKey2::GetFieldString(IFormatHelper* formatHelper, int fieldId, int, int) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper || !m_pQuote)
        return CString();
    return DecimalText(m_pQuote->GetField(fieldId));
}

CString CStockKey2::GetPriceFieldString(IFormatHelper* formatHelper, int fieldId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper || !m_pQuote)
        return CString();
    std::int32_t value = m_pQuote->GetField(fieldId);
    if (!IsLegalPrice(value))
        return CString(ziDadazAru2::kNoPriceText);
    const StockAttr* attr = CStockKeyCalls::AttrOf(m_pStockKey);
    if (!attr)
        return CString(ziDadazAru2::kNoPriceText);
    // FindSpread may call back and give the key back, and the record with it.
    const std::int32_t decimals = attr->nDecimal;
    std::int32_t spread = 0;
    formatHelper->FindSpread(attr, value, &spread);
    return formatHelper->FormatPrice(value, kPriceRadix, decimals, spread);
}

CString CStockKey2::GetVolumeFieldString(IFormatHelper* formatHelper, int fieldId, int format1,
                                         int format2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper || !m_pQuote)
        return CString();
    std::int32_t value = m_pQuote->GetField(fieldId);
    if (value < 0)
        return CString();
    return formatHelper->FormatVolume(static_cast<double>(value), format1, format2);
}

CString CStockKey2::GetPriceDiffString(IFormatHelper* formatHelper, LONG value1,
                                       LONG value2) const {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    const StockAttr* attr = formatHelper ? CStockKeyCalls::AttrOf(m_pStockKey) : nullptr;
    if (!attr)
        return CString(ziDadazAru2::kNoPriceText);
    return formatHelper->GetPriceDiffString(attr, static_cast<std::int32_t>(value1),
                                            static_cast<std::int32_t>(value2));
}

LONG CStockKey2::FindSpread(IFormatHelper* formatHelper, LONG price, int* spread) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    const StockAttr* attr = formatHelper ? CStockKeyCalls::AttrOf(m_pStockKey) : nullptr;
    if (!attr)
        return 1;
    return formatHelper->FindSpread(attr, static_cast<std::int32_t>(price), spread);
}

const StockAttr* CStockKey2::GetAttr() {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    return CStockKeyCalls::AttrOf(m_pStockKey);
}

LONG CStockKey2::GetAttrField(int fieldId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    const StockAttr* attr = CStockKeyCalls::AttrOf(m_pStockKey);
    if (!attr)
        return ziDadazAru2::kMissingValue;
    // Tested in turn: for three ids a switch becomes a tree that tests the middle one first,
    // and so costs the first of them three tests.
    if (fieldId == 110)
        return attr->nAttr110;
    if (fieldId == 111)
        return attr->nAttr111;
    if (fieldId == 112)
        return attr->nAttr112;
    return ziDadazAru2::kMissingValue;
}

CString CStockKey2::GetAttrFieldString(int kind, int option, int) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    const StockAttr* attr = CStockKeyCalls::AttrOf(m_pStockKey);
    if (!attr)
        return CString(ziDadazAru2::kUndefinedText);
    CString text;
    if (kind == 1) {
        text = FieldText(attr->szSymbolID, kIdentifierWidth);
        if (option == 7) {
            int point = text.ReverseFind('.');
            if (point >= 0)
                text = text.Left(point);
        }
    } else if (kind == 2) {
        text = FieldText(attr->szText2, kText2Width);
    } else {
        text = ziDadazAru2::kUndefinedText;
    }
    text.TrimRight();
    return text;
}

int CStockKey2::GetDecimalPoint() const {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    const StockAttr* attr = CStockKeyCalls::AttrOf(m_pStockKey);
    return attr ? attr->nDecimal : 0;
}

LONG CStockKey2::GetDBLotSize(VUZorodir::FREQ_TYPE freq) const {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    return m_pStockKey ? m_pStockKey->GetDBLotSize(freq) : 0;
}

LONG CStockKey2::GetTradingUnit() {
    return 1;
}

bool CStockKey2::IsTFXStockM() {
    // Both fields are read, each from the record as the key gives it at that moment.
    const LONG field110 = GetAttrField(110);
    const LONG field111 = GetAttrField(111);
    return field110 == 6 && field111 == 1;
}

bool CStockKey2::IsPricelegal(LONG price) {
    return IsLegalPrice(price);
}

// --- Tick subscriptions ---

bool CStockKey2::RefTickID(int tickId) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return SubscribeOne<CTickKind>(m_pStockKey, m_keyData.GetTickMap(), tickId) ==
           ziDadazAru2::SeriesRef::kSubscribed;
}

ziDadazAru2::SeriesRef CStockKey2::SubscribeTickID(int tickId) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return ziDadazAru2::SeriesRef::kRefused;
    return Told(SubscribeOne<CTickKind>(m_pStockKey, m_keyData.GetTickMap(), tickId),
                m_keyData.GetTickMap(), tickId);
}

bool CStockKey2::UnrefTickID(int tickId) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return UnsubscribeOne<CTickKind>(m_pStockKey, m_keyData.GetTickMap(), m_spSharedRefs, tickId);
}

LONG CStockKey2::GetTickField(int tickId, int selector1, int selector2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolTick* tick = m_keyData.GetTickMap().Find(tickId);
    return tick ? tick->GetField(selector1, selector2) : 0;
}

LONG CStockKey2::GetTickPriceField(int tickId, int selector1, int selector2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolTick* tick = m_pStockKey ? m_keyData.GetTickMap().Find(tickId) : nullptr;
    if (!tick)
        return ziDadazAru2::kMissingValue;
    LONG value = tick->GetField(selector1, selector2);
    return IsLegalPrice(value) ? value : ziDadazAru2::kMissingValue;
}

double CStockKey2::GetTickVolumeField(int tickId, int selector1, int selector2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolTick* tick = m_pStockKey ? m_keyData.GetTickMap().Find(tickId) : nullptr;
    return tick ? static_cast<double>(tick->GetField(selector1, selector2))
                : ziDadazAru2::kMissingVolume;
}

CString CStockKey2::GetTickFieldString(IFormatHelper* formatHelper, int tickId, int selector1,
                                       int selector2, int, int) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper)
        return CString();
    return DecimalText(GetTickField(tickId, selector1, selector2));
}

CString CStockKey2::GetTickPriceFieldString(IFormatHelper* formatHelper, int tickId, int selector1,
                                            int selector2, int, int) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper)
        return CString();
    LONG value = GetTickField(tickId, selector1, selector2);
    if (!IsLegalPrice(value))
        return CString(ziDadazAru2::kNoPriceText);
    const StockAttr* attr = CStockKeyCalls::AttrOf(m_pStockKey);
    if (!attr)
        return CString(ziDadazAru2::kNoPriceText);
    const std::int32_t decimals = attr->nDecimal; // as above
    std::int32_t spread = 0;
    formatHelper->FindSpread(attr, static_cast<std::int32_t>(value), &spread);
    return formatHelper->FormatPrice(static_cast<std::int32_t>(value), kPriceRadix, decimals,
                                     spread);
}

CString CStockKey2::GetTickVolumeFieldString(IFormatHelper* formatHelper, int tickId, int selector1,
                                             int selector2, int format1, int format2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    if (!formatHelper)
        return CString();
    return formatHelper->FormatVolume(GetTickVolumeField(tickId, selector1, selector2), format1,
                                      format2);
}

int CStockKey2::GetTickSize(int tickId) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolTick* tick = m_keyData.GetTickMap().Find(tickId);
    return tick ? tick->GetTickSize() : 0;
}

// The members and the C interface share one body for each notification, made for the
// members' vector here and for the C interface's list below; the vector's keeps the code
// the member had as its own.
template <class Applied>
bool CStockKeyCalls::OnSymbolTickNotify(CStockKey2& stockKey, RTDataArgs* records, int count,
                                        Applied& applied) {
    if (!records)
        return false;
    CCallGuard call(stockKey.m_nCallsUnderWay, &stockKey, __func__);
    if (call.Refused())
        return false;
    // Nothing called back can change the tick ids while the call is under way: refused.
    const CStockKeyData::TickMap::Lookup ticks(stockKey.m_keyData.GetTickMap());
    RTDataArgs* const end = records + (count > 0 ? count : 0);
    const auto apply = [&](auto find) {
        for (RTDataArgs* record = records; record < end; ++record) {
            ISymbolTick* tick = find(record->nTickID);
            if (!tick)
                continue;
            tick->Update(record->nValue1, record->nValue2);
            if (record->nTickID == 1)
                FeedKData(stockKey.m_keyData.GetKDataMap(), record->nValue1, record->nValue2);
            // A copy: the loop's own pointer, whose address push_back would take, stays in
            // a register.
            RTDataArgs* const appended = record;
            applied.push_back(appended);
        }
    };
    // Two loops, so that the common one, over ids subscribed side by side, keeps what it
    // reads in registers.
    if (ticks.SideBySide())
        apply([&ticks](int id) { return ticks.FindSideBySide(id); });
    else
        apply([&ticks](int id) { return ticks.Find(id); });
    bool quoted = RefreshQuote(stockKey.m_pStockKey, stockKey.m_pQuote);
    return !applied.empty() || quoted;
}

template <class Applied>
bool CStockKeyCalls::OnSymbolTickListNotify(CStockKey2& stockKey, RTDataArgs* record,
                                            Applied& applied) {
    ZI_TRACE_CALL(&stockKey.m_nCallsUnderWay);
    if (!record)
        return false;
    ISymbolTick* tick = stockKey.m_keyData.GetTickMap().Find(record->nTickID);
    if (!tick)
        return false;
    CCallGuard call(stockKey.m_nCallsUnderWay, &stockKey, __func__);
    if (call.Refused())
        return false;
    tick->Update(record->nValue1, record->nValue2);
    if (record->nTickID == 1)
        FeedKData(stockKey.m_keyData.GetKDataMap(), record->nValue1, record->nValue2);
    applied.push_back(record);
    return true;
}

template bool CStockKeyCalls::OnSymbolTickNotify(CStockKey2&, RTDataArgs*, int, CAppliedSink&);
template bool CStockKeyCalls::OnSymbolTickListNotify(CStockKey2&, RTDataArgs*, CAppliedSink&);

bool CStockKey2::OnSymbolTickNotify(RTDataArgs* records, int count,
                                    std::vector<RTDataArgs*>& appliedRecords) {
    return CStockKeyCalls::OnSymbolTickNotify(*this, records, count, appliedRecords);
}

bool CStockKey2::OnSymbolTickListNotify(RTDataArgs* record,
                                        std::vector<RTDataArgs*>& appliedRecords) {
    return CStockKeyCalls::OnSymbolTickListNotify(*this, record, appliedRecords);
}

bool CStockKey2::UpdateTick(int tickId, int value1, int value2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolTick* tick = m_pStockKey ? m_keyData.GetTickMap().Find(tickId) : nullptr;
    if (!tick)
        return false;
    tick->Update(value1, value2);
    return true;
}

// --- K-line references and symbol notifications ---

bool CStockKey2::AddRefKData(int freq) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return SubscribeOne<CKDataKind>(m_pStockKey, m_keyData.GetKDataMap(), freq) ==
           ziDadazAru2::SeriesRef::kSubscribed;
}

ziDadazAru2::SeriesRef CStockKey2::SubscribeKData(int freq) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return ziDadazAru2::SeriesRef::kRefused;
    return Told(SubscribeOne<CKDataKind>(m_pStockKey, m_keyData.GetKDataMap(), freq),
                m_keyData.GetKDataMap(), freq);
}

ISymbolInstantKData* CStockKey2::GetKData(int freq) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    return m_pStockKey ? m_keyData.GetKDataMap().Find(freq) : nullptr;
}

bool CStockKey2::RemoveRefKData(int freq) {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return UnsubscribeOne<CKDataKind>(m_pStockKey, m_keyData.GetKDataMap(), m_spSharedRefs, freq);
}

bool CStockKey2::RefTAData(int) {
    return true;
}

bool CStockKey2::UpdateRTK(int value1, int value2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    FeedKData(m_keyData.GetKDataMap(), value1, value2);
    return true;
}

bool CStockKey2::UpdateHistK(LONG hist1, LONG hist2, int hist3, int hist4, LONG hist5) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    for (const auto& entry : m_keyData.GetKDataMap())
        entry.second->UpdateHist(static_cast<std::int32_t>(hist1), static_cast<std::int32_t>(hist2),
                                 hist3, hist4, static_cast<std::int32_t>(hist5));
    return true;
}

bool CStockKey2::OnHistDataChangeNotify(int freq, LONG hist1, LONG hist2, LONG lookupValue,
                                        int hist3, int hist4, LONG hist5, int& index1,
                                        int& index2) {
    ZI_TRACE_CALL(&m_nCallsUnderWay);
    ISymbolInstantKData* kdata = m_keyData.GetKDataMap().Find(freq);
    if (!kdata)
        return false;
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    kdata->UpdateHist(static_cast<std::int32_t>(hist1), static_cast<std::int32_t>(hist2), hist3,
                      hist4, static_cast<std::int32_t>(hist5));
    index1 = kdata->FindIndex(static_cast<std::int32_t>(hist2), -1);
    index2 = kdata->FindIndex(static_cast<std::int32_t>(lookupValue), -1);
    return true;
}

bool CStockKey2::OnMinDataNotify() {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    for (const auto& entry : m_keyData.GetKDataMap())
        entry.second->OnMinData();
    return true;
}

bool CStockKey2::OnSymbolSunriseNotify() {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    for (const auto& entry : m_keyData.GetKDataMap())
        entry.second->OnSunrise();
    return RefreshQuote(m_pStockKey, m_pQuote);
}

// UpdateQuote's body, not a call of it: the notification comes with every run of ticks.
bool CStockKey2::OnSymbolQuoteNotify() {
    CCallGuard call(m_nCallsUnderWay, this, __func__);
    if (call.Refused())
        return false;
    return RefreshQuote(m_pStockKey, m_pQuote);
}
