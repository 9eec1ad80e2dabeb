/// \file
/// The classes CStockKey2 and CStockkeyPoolMgr2 for a host built with another compiler than
/// the library's (MSVC, clang-cl): the same public members with the same signatures, compiled
/// by the host's compiler over the library's C interface (ziDadazAru2C.h). A host's source
/// written for the classes builds against this header unchanged but for its include line.
///
/// The host declares its own `CString` before including this header (MFC's, in a real host).
/// The shim uses only: construction from `const char*` and from a pointer and an int length,
/// copy construction, GetLength(), IsEmpty() and the conversion to `const char*`. Nothing here,
/// nor any header included here, declares a CString.
///
/// Running out of memory. Where the classes throw, the shim calls the hook
/// ZIDADAZARU2_SHIM_FAIL(status) with the C interface's status (ZI_E_NOMEMORY, ZI_E_HELPER,
/// ZI_E_EXCEPTION), after the library has left its books as the class's comment says. Define it
/// before including this header, as the host's own memory exception (an MFC host:
/// `#define ZIDADAZARU2_SHIM_FAIL(status) AfxThrowMemoryException()`); by default it throws
/// std::bad_alloc, or calls std::abort() where exceptions are off. The hook must not return:
/// one that does leaves the call's failure result (false, 0, null), and after a constructor an
/// object that must not be used or destroyed.
///
/// Where it differs from the classes:
/// - A CStockKey2 is the library's object itself, built in the shim object's storage by the
///   library; a CStockKey2* that the pool gives is the address of one in the library's memory.
///   So the class has no virtual functions (its destructor is not virtual: never delete a
///   class derived from it through a CStockKey2*), and its size is the shim's, not the
///   library's. The pool's stock keys are never deleted by the host, as with the classes.
/// - The format helper is the host's IFormatHelper (service/Interfaces.h with the host's
///   CString). The shim calls it on the host's side, for the library's call, and catches what
///   it throws: the library's call then fails with ZI_E_HELPER, and the hook is called.
/// - A symbol or list text of more than 15 characters is copied into the library's own text
///   for the call, which can run out of memory where the class's caller had made that copy
///   itself: DelPoolStockKey, GetPoolStockKey, Search and IsMyID then fail through the hook too.
/// - A service object's methods, and a format helper's, must not let an exception out into the
///   library (this hook's included, from a call made inside a callback): the library's frames
///   are another compiler's, and no exception passes them.
///
/// A host that includes this header must not also include the classes' own headers
/// (ziDadazAru2.h and the headers under stockkey/, pool/, platform/String.h). Where it must
/// sit beside them in one program (the library's own tests), ZIDADAZARU2_SHIM_NAMESPACE names
/// a namespace for the two classes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(ZIDADAZARU2_LIBRARY_CSTRING)
#error                                                                                             \
    "ziDadazAru2Shim.h is for a host with its own CString: include none of the classes' headers (ziDadazAru2.h, stockkey/, pool/, platform/String.h) beside it"
#endif
#if !defined(ZIDADAZARU2_HOST_CSTRING)
#define ZIDADAZARU2_HOST_CSTRING 1
#endif
#include "platform/Version.h"
#include "platform/WinTypes.h"
#include "service/Interfaces.h"
#include "service/ServiceTypes.h"
#include "stockkey/MissingValues.h"
#include "stockkey/SeriesRef.h"
#include "ziDadazAru2C.h"

#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
#define ZIDADAZARU2_SHIM_EXCEPTIONS 1
#endif

#if !defined(ZIDADAZARU2_SHIM_FAIL)
#if defined(ZIDADAZARU2_SHIM_EXCEPTIONS)
#define ZIDADAZARU2_SHIM_FAIL(status) throw std::bad_alloc()
#else
#define ZIDADAZARU2_SHIM_FAIL(status) std::abort()
#endif
#endif

#if defined(ZIDADAZARU2_SHIM_NAMESPACE)
namespace ZIDADAZARU2_SHIM_NAMESPACE {
#endif

/// What the shim's classes share: the conversions between the classes' types and the C
/// interface's. Not for the host's use.
namespace zishim {

inline void Check(ZiStatus status) {
    if (status != ZI_OK)
        ZIDADAZARU2_SHIM_FAIL(status);
}

inline std::size_t Length(const CString& text) {
    return static_cast<std::size_t>(text.GetLength());
}

inline ZiService* Wrap(VUZorodir::IVUZorodir* service) {
    return reinterpret_cast<ZiService*>(service);
}
inline ZiServiceKey* Wrap(VUZorodir::IStockKey* key) {
    return reinterpret_cast<ZiServiceKey*>(key);
}
inline ZiRTDataArgs* Wrap(VUZorodir::RTDataArgs* record) {
    return reinterpret_cast<ZiRTDataArgs*>(record);
}
inline const VUZorodir::StockAttr* Unwrap(const ZiStockAttr* attr) {
    return reinterpret_cast<const VUZorodir::StockAttr*>(attr);
}

/// A text the library gives, given back whatever happens to the copy made of it.
class CTextResult {
public:
    CTextResult() { std::memset(&m_text, 0, sizeof m_text); }
    ~CTextResult() { ZiText_Free(&m_text); }
    ZiText* Out() { return &m_text; }
    CString Make() const { return CString(ZI_TEXT_DATA(&m_text), static_cast<int>(m_text.length)); }

    CTextResult(const CTextResult&) = delete;
    CTextResult& operator=(const CTextResult&) = delete;

private:
    ZiText m_text;
};

/// Runs one call of the host's code for the library (its format helper, its vector): the
/// call's status, or ZI_E_HELPER when it threw, which must not reach the library. (What is
/// thrown is not ended here: an MFC exception thrown by pointer is not deleted.)
template <typename Call> int Shielded(Call call) {
#if defined(ZIDADAZARU2_SHIM_EXCEPTIONS)
    try {
        return call();
    } catch (...) {
        return ZI_E_HELPER;
    }
#else
    return call();
#endif
}

/// The host's vector of applied records as the C interface's list, for one call.
class CAppliedList {
public:
    explicit CAppliedList(std::vector<VUZorodir::RTDataArgs*>& records) {
        m_list.context = &records;
        m_list.Append = &Append;
        m_list.IsEmpty = &IsEmpty;
    }
    const ZiAppliedList* List() const { return &m_list; }

private:
    static std::vector<VUZorodir::RTDataArgs*>& Records(void* context) {
        return *static_cast<std::vector<VUZorodir::RTDataArgs*>*>(context);
    }
    static int ZIDADAZARU2_CDECL Append(void* context, ZiRTDataArgs* record) {
        return Shielded([&] {
            Records(context).push_back(reinterpret_cast<VUZorodir::RTDataArgs*>(record));
            return 0;
        });
    }
    static int ZIDADAZARU2_CDECL IsEmpty(void* context) { return Records(context).empty(); }

    ZiAppliedList m_list;
};

/// The host's IFormatHelper as the C interface's table, for one call.
class CFormatTable {
public:
    explicit CFormatTable(VUZorodir::IFormatHelper* helper) {
        m_table.context = helper;
        m_table.FormatPrice = &FormatPrice;
        m_table.FormatVolume = &FormatVolume;
        m_table.FindSpread = &FindSpread;
        m_table.GetPriceDiffString = &GetPriceDiffString;
    }
    /// Null for no format helper, as the library takes a null IFormatHelper*.
    const ZiFormatHelper* Table() const { return m_table.context ? &m_table : nullptr; }

private:
    static VUZorodir::IFormatHelper* Helper(void* context) {
        return static_cast<VUZorodir::IFormatHelper*>(context);
    }
    static int SetText(ZiText* text, const CString& made) {
        return ZiText_Set(text, made, Length(made));
    }
    static int ZIDADAZARU2_CDECL FormatPrice(void* context, int value, int radix, int decimals,
                                             int spread, ZiText* text) {
        return Shielded([&] {
            return SetText(text, Helper(context)->FormatPrice(value, radix, decimals, spread));
        });
    }
    static int ZIDADAZARU2_CDECL FormatVolume(void* context, double value, int format1, int format2,
                                              ZiText* text) {
        return Shielded(
            [&] { return SetText(text, Helper(context)->FormatVolume(value, format1, format2)); });
    }
    static int ZIDADAZARU2_CDECL FindSpread(void* context, const ZiStockAttr* attr, int price,
                                            int* spread, int* result) {
        return Shielded([&] {
            *result = Helper(context)->FindSpread(Unwrap(attr), price, spread);
            return 0;
        });
    }
    static int ZIDADAZARU2_CDECL GetPriceDiffString(void* context, const ZiStockAttr* attr,
                                                    int value1, int value2, ZiText* text) {
        return Shielded([&] {
            return SetText(text, Helper(context)->GetPriceDiffString(Unwrap(attr), value1, value2));
        });
    }

    ZiFormatHelper m_table;
};

} // namespace zishim

/// The library's object for one traded symbol: stockkey/StockKey2.h says what each member
/// does. This one is that object, built in this storage by the library, or one the pool gives
/// (ziDadazAru2Shim.h says how the shim differs).
class CStockKey2 {
public:
    CStockKey2() {
        ZiStockKey* key = nullptr;
        zishim::Check(ZiStockKey_Construct(&m_storage, &key));
    }
    CStockKey2(const CStockKey2& other) {
        ZiStockKey* key = nullptr;
        zishim::Check(ZiStockKey_CopyConstruct(&m_storage, other.Key(), &key));
    }
    CStockKey2& operator=(const CStockKey2& other) {
        zishim::Check(ZiStockKey_Assign(Key(), other.Key()));
        return *this;
    }
    ~CStockKey2() { ZiStockKey_Destruct(Key()); }

    CStockKey2* Create(VUZorodir::IStockKey* key) {
        ZiStockKey* made = nullptr;
        zishim::Check(ZiStockKey_Create(Key(), zishim::Wrap(key), &made));
        return Of(made);
    }
    bool Create(VUZorodir::IVUZorodir* service, const CString& symbol, bool flag) {
        int result = 0;
        zishim::Check(ZiStockKey_CreateFor(Key(), zishim::Wrap(service), symbol,
                                           zishim::Length(symbol), flag, &result));
        return result != 0;
    }
    bool UpdateQuote() {
        int result = 0;
        zishim::Check(ZiStockKey_UpdateQuote(Key(), &result));
        return result != 0;
    }
    bool IsMyID(const CString& id) {
        int result = 0;
        zishim::Check(ZiStockKey_IsMyID(Key(), id, zishim::Length(id), &result));
        return result != 0;
    }
    void Release() { zishim::Check(ZiStockKey_Release(Key())); }

    LONG GetField(int fieldId) {
        int value = 0;
        zishim::Check(ZiStockKey_GetField(Key(), fieldId, &value));
        return value;
    }
    LONG GetPriceField(int fieldId) {
        int value = 0;
        zishim::Check(ZiStockKey_GetPriceField(Key(), fieldId, &value));
        return value;
    }
    double GetVolumeField(int fieldId) {
        double value = 0;
        zishim::Check(ZiStockKey_GetVolumeField(Key(), fieldId, &value));
        return value;
    }
    CString GetFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int format1,
                           int format2) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetFieldString(Key(), helper.Table(), fieldId, format1, format2,
                                                text.Out()));
        return text.Make();
    }
    CString GetPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetPriceFieldString(Key(), helper.Table(), fieldId, text.Out()));
        return text.Make();
    }
    CString GetVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int format1,
                                 int format2) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetVolumeFieldString(Key(), helper.Table(), fieldId, format1,
                                                      format2, text.Out()));
        return text.Make();
    }
    CString GetPriceDiffString(VUZorodir::IFormatHelper* formatHelper, LONG value1,
                               LONG value2) const {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(
            ZiStockKey_GetPriceDiffString(Key(), helper.Table(), value1, value2, text.Out()));
        return text.Make();
    }
    LONG FindSpread(VUZorodir::IFormatHelper* formatHelper, LONG price, int* spread) {
        const zishim::CFormatTable helper(formatHelper);
        int result = 0;
        zishim::Check(ZiStockKey_FindSpread(Key(), helper.Table(), price, spread, &result));
        return result;
    }
    const VUZorodir::StockAttr* GetAttr() {
        const ZiStockAttr* attr = nullptr;
        zishim::Check(ZiStockKey_GetAttr(Key(), &attr));
        return zishim::Unwrap(attr);
    }
    LONG GetAttrField(int fieldId) {
        int value = 0;
        zishim::Check(ZiStockKey_GetAttrField(Key(), fieldId, &value));
        return value;
    }
    CString GetAttrFieldString(int kind, int option, int unused) {
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetAttrFieldString(Key(), kind, option, unused, text.Out()));
        return text.Make();
    }
    int GetDecimalPoint() const {
        int value = 0;
        zishim::Check(ZiStockKey_GetDecimalPoint(Key(), &value));
        return value;
    }
    LONG GetDBLotSize(VUZorodir::FREQ_TYPE freq) const {
        int value = 0;
        zishim::Check(ZiStockKey_GetDBLotSize(Key(), freq, &value));
        return value;
    }
    LONG GetTradingUnit() {
        int value = 0;
        zishim::Check(ZiStockKey_GetTradingUnit(Key(), &value));
        return value;
    }
    bool IsTFXStockM() {
        int result = 0;
        zishim::Check(ZiStockKey_IsTFXStockM(Key(), &result));
        return result != 0;
    }

    bool RefTickID(int tickId) {
        int result = 0;
        zishim::Check(ZiStockKey_RefTickID(Key(), tickId, &result));
        return result != 0;
    }
    ziDadazAru2::SeriesRef SubscribeTickID(int tickId) {
        int result = 0;
        zishim::Check(ZiStockKey_SubscribeTickID(Key(), tickId, &result));
        return static_cast<ziDadazAru2::SeriesRef>(result);
    }
    bool UnrefTickID(int tickId) {
        int result = 0;
        zishim::Check(ZiStockKey_UnrefTickID(Key(), tickId, &result));
        return result != 0;
    }
    LONG GetTickField(int tickId, int selector1, int selector2) {
        int value = 0;
        zishim::Check(ZiStockKey_GetTickField(Key(), tickId, selector1, selector2, &value));
        return value;
    }
    LONG GetTickPriceField(int tickId, int selector1, int selector2) {
        int value = 0;
        zishim::Check(ZiStockKey_GetTickPriceField(Key(), tickId, selector1, selector2, &value));
        return value;
    }
    double GetTickVolumeField(int tickId, int selector1, int selector2) {
        double value = 0;
        zishim::Check(ZiStockKey_GetTickVolumeField(Key(), tickId, selector1, selector2, &value));
        return value;
    }
    CString GetTickFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId, int selector1,
                               int selector2, int format1, int format2) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetTickFieldString(Key(), helper.Table(), tickId, selector1,
                                                    selector2, format1, format2, text.Out()));
        return text.Make();
    }
    CString GetTickPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                    int selector1, int selector2, int format1, int format2) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetTickPriceFieldString(Key(), helper.Table(), tickId, selector1,
                                                         selector2, format1, format2, text.Out()));
        return text.Make();
    }
    CString GetTickVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                     int selector1, int selector2, int format1, int format2) {
        const zishim::CFormatTable helper(formatHelper);
        zishim::CTextResult text;
        zishim::Check(ZiStockKey_GetTickVolumeFieldString(Key(), helper.Table(), tickId, selector1,
                                                          selector2, format1, format2, text.Out()));
        return text.Make();
    }
    int GetTickSize(int tickId) {
        int value = 0;
        zishim::Check(ZiStockKey_GetTickSize(Key(), tickId, &value));
        return value;
    }
    bool OnSymbolTickNotify(VUZorodir::RTDataArgs* records, int count,
                            std::vector<VUZorodir::RTDataArgs*>& appliedRecords) {
        const zishim::CAppliedList list(appliedRecords);
        int result = 0;
        zishim::Check(ZiStockKey_OnSymbolTickNotify(Key(), zishim::Wrap(records), count,
                                                    list.List(), &result));
        return result != 0;
    }
    bool OnSymbolTickListNotify(VUZorodir::RTDataArgs* record,
                                std::vector<VUZorodir::RTDataArgs*>& appliedRecords) {
        const zishim::CAppliedList list(appliedRecords);
        int result = 0;
        zishim::Check(
            ZiStockKey_OnSymbolTickListNotify(Key(), zishim::Wrap(record), list.List(), &result));
        return result != 0;
    }

    bool AddRefKData(int freq) {
        int result = 0;
        zishim::Check(ZiStockKey_AddRefKData(Key(), freq, &result));
        return result != 0;
    }
    ziDadazAru2::SeriesRef SubscribeKData(int freq) {
        int result = 0;
        zishim::Check(ZiStockKey_SubscribeKData(Key(), freq, &result));
        return static_cast<ziDadazAru2::SeriesRef>(result);
    }
    bool RemoveRefKData(int freq) {
        int result = 0;
        zishim::Check(ZiStockKey_RemoveRefKData(Key(), freq, &result));
        return result != 0;
    }
    bool RefTAData(int unused) {
        int result = 0;
        zishim::Check(ZiStockKey_RefTAData(Key(), unused, &result));
        return result != 0;
    }
    VUZorodir::ISymbolInstantKData* GetKData(int freq) {
        ZiKData* kdata = nullptr;
        zishim::Check(ZiStockKey_GetKData(Key(), freq, &kdata));
        return reinterpret_cast<VUZorodir::ISymbolInstantKData*>(kdata);
    }
    bool OnHistDataChangeNotify(int freq, LONG hist1, LONG hist2, LONG lookupValue, int hist3,
                                int hist4, LONG hist5, int& index1, int& index2) {
        int result = 0;
        zishim::Check(ZiStockKey_OnHistDataChangeNotify(Key(), freq, hist1, hist2, lookupValue,
                                                        hist3, hist4, hist5, &index1, &index2,
                                                        &result));
        return result != 0;
    }
    bool OnMinDataNotify() {
        int result = 0;
        zishim::Check(ZiStockKey_OnMinDataNotify(Key(), &result));
        return result != 0;
    }
    bool OnSymbolSunriseNotify() {
        int result = 0;
        zishim::Check(ZiStockKey_OnSymbolSunriseNotify(Key(), &result));
        return result != 0;
    }
    bool OnSymbolQuoteNotify() {
        int result = 0;
        zishim::Check(ZiStockKey_OnSymbolQuoteNotify(Key(), &result));
        return result != 0;
    }

private:
    friend class CStockkeyPoolMgr2;

    // The C interface's handle of a stock key is the address of the library's object, which
    // is this one's storage.
    ZiStockKey* Key() { return reinterpret_cast<ZiStockKey*>(&m_storage); }
    const ZiStockKey* Key() const { return reinterpret_cast<const ZiStockKey*>(&m_storage); }
    static CStockKey2* Of(ZiStockKey* key) { return reinterpret_cast<CStockKey2*>(key); }
    static ZiStockKey* KeyOf(CStockKey2* stockKey) {
        return reinterpret_cast<ZiStockKey*>(stockKey);
    }

    ZiStockKeyStorage m_storage;
};

/// The host's one source of stock keys: pool/StockkeyPoolMgr2.h says what each member does.
/// The library's object is built in this storage (ziDadazAru2Shim.h says how the shim
/// differs).
class CStockkeyPoolMgr2 {
public:
    CStockkeyPoolMgr2(int maxUnusedPoolSize) { Construct(maxUnusedPoolSize); }
    CStockkeyPoolMgr2() { Construct(0); }
    CStockkeyPoolMgr2(const CStockkeyPoolMgr2& other) {
        ZiPool* pool = nullptr;
        zishim::Check(ZiPool_CopyConstruct(&m_storage, other.Pool(), &pool));
    }
    CStockkeyPoolMgr2& operator=(const CStockkeyPoolMgr2& other) {
        zishim::Check(ZiPool_Assign(Pool(), other.Pool()));
        return *this;
    }
    void swap(CStockkeyPoolMgr2& other) { zishim::Check(ZiPool_Swap(Pool(), other.Pool())); }
    ~CStockkeyPoolMgr2() { ZiPool_Destruct(Pool()); }

    bool Init(VUZorodir::IVUZorodir* service) {
        int result = 0;
        zishim::Check(ZiPool_Init(Pool(), zishim::Wrap(service), &result));
        return result != 0;
    }

    bool AddPoolStockKey(const CString& symbolId, bool keep, bool createFlag) {
        int result = 0;
        zishim::Check(ZiPool_AddPoolStockKey(Pool(), symbolId, zishim::Length(symbolId), keep,
                                             createFlag, &result));
        return result != 0;
    }
    bool DelPoolStockKey(const CString& symbolId) {
        int result = 0;
        zishim::Check(ZiPool_DelPoolStockKey(Pool(), symbolId, zishim::Length(symbolId), &result));
        return result != 0;
    }
    bool DelPoolStockKey(CStockKey2* stockKey) {
        int result = 0;
        zishim::Check(ZiPool_DelPoolStockKeyOf(Pool(), KeyOf(stockKey), &result));
        return result != 0;
    }
    CStockKey2* GetPoolStockKey(const CString& symbolId) const {
        ZiStockKey* key = nullptr;
        zishim::Check(ZiPool_GetPoolStockKey(Pool(), symbolId, zishim::Length(symbolId), &key));
        return CStockKey2::Of(key);
    }
    CStockKey2* Search(const CString& attrText) const {
        ZiStockKey* key = nullptr;
        zishim::Check(ZiPool_Search(Pool(), attrText, zishim::Length(attrText), &key));
        return CStockKey2::Of(key);
    }
    LONG UseCount(CStockKey2* stockKey) const {
        int count = 0;
        zishim::Check(ZiPool_UseCount(Pool(), KeyOf(stockKey), &count));
        return count;
    }
    void CheckStockkey(const CString& list, bool createFlag) {
        zishim::Check(ZiPool_CheckStockkey(Pool(), list, zishim::Length(list), createFlag));
    }
    void ClearPoolStockKey() { zishim::Check(ZiPool_ClearPoolStockKey(Pool())); }

    void ReclaimPoolStockKey() { zishim::Check(ZiPool_ReclaimPoolStockKey(Pool())); }
    bool RenewPoolStockKey(const CString& symbolId) {
        int result = 0;
        zishim::Check(
            ZiPool_RenewPoolStockKey(Pool(), symbolId, zishim::Length(symbolId), &result));
        return result != 0;
    }
    void SetMaxUnusedPoolSize(int maxSize) {
        zishim::Check(ZiPool_SetMaxUnusedPoolSize(Pool(), maxSize));
    }
    int GetMaxUnusedPoolSize() const {
        int maxSize = 0;
        zishim::Check(ZiPool_GetMaxUnusedPoolSize(Pool(), &maxSize));
        return maxSize;
    }

    bool AddPoolStockKeys(const CString& list, bool keep) {
        int result = 0;
        zishim::Check(ZiPool_AddPoolStockKeys(Pool(), list, zishim::Length(list), keep, &result));
        return result != 0;
    }
    bool UpdatePoolStockKeys(const CString& list, bool keep) {
        int result = 0;
        zishim::Check(
            ZiPool_UpdatePoolStockKeys(Pool(), list, zishim::Length(list), keep, &result));
        return result != 0;
    }
    DWORD AddQuoteListWithData(const CString& list, bool proxyFlag, bool createFlag) {
        unsigned int number = 0;
        zishim::Check(ZiPool_AddQuoteListWithData(Pool(), list, zishim::Length(list), proxyFlag,
                                                  createFlag, &number));
        return number;
    }
    bool UpdateQuoteListWithData(DWORD listNumber, const CString& list, bool proxyFlag,
                                 bool createFlag) {
        int result = 0;
        zishim::Check(ZiPool_UpdateQuoteListWithData(Pool(), listNumber, list, zishim::Length(list),
                                                     proxyFlag, createFlag, &result));
        return result != 0;
    }
    bool RemoveQuoteListWithData(DWORD listNumber) {
        int result = 0;
        zishim::Check(ZiPool_RemoveQuoteListWithData(Pool(), listNumber, &result));
        return result != 0;
    }
    void UpdateStocksData(LONG value, const CString& list) {
        zishim::Check(ZiPool_UpdateStocksData(Pool(), value, list, zishim::Length(list)));
    }

    LONG DoZQSDataNotify(UINT message, LONG_PTR data) {
        int result = 0;
        zishim::Check(
            ZiPool_DoZQSDataNotify(Pool(), message, reinterpret_cast<const void*>(data), &result));
        return result;
    }

private:
    void Construct(int maxUnusedPoolSize) {
        ZiPool* pool = nullptr;
        zishim::Check(ZiPool_Construct(&m_storage, maxUnusedPoolSize, &pool));
    }
    ZiPool* Pool() { return reinterpret_cast<ZiPool*>(&m_storage); }
    const ZiPool* Pool() const { return reinterpret_cast<const ZiPool*>(&m_storage); }
    static ZiStockKey* KeyOf(CStockKey2* stockKey) { return CStockKey2::KeyOf(stockKey); }

    ZiPoolStorage m_storage;
};

#if defined(ZIDADAZARU2_SHIM_NAMESPACE)
} // namespace ZIDADAZARU2_SHIM_NAMESPACE
#endif
