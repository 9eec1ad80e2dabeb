// The C functions of CStockKey2: each unwraps, calls the member, wraps (ziDadazAru2C.h).
#include <new>

#include "capi/internal/AppliedSink.h"
#include "capi/internal/Boundary.h"
#include "capi/internal/FormatHelperAdapter.h"
#include "capi/internal/Text.h"
#include "capi/internal/Wrap.h"
#include "stockkey/internal/StockKeyCalls.h"
#include "ziDadazAru2C.h"

using zicapi::CFormatHelperAdapter;
using zicapi::Give;
using zicapi::GiveText;
using zicapi::Run;
using zicapi::TextIn;
using zicapi::Unwrap;
using zicapi::Wrap;

// --- Construction, copying and binding ---

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Construct(ZiStockKeyStorage* storage, ZiStockKey** key) {
    // Builds the key in the host's storage, which must stay in place for as long as the handle is
    // used. The key starts default-constructed; the service, symbol or service key is given later
    // through one of the two Create functions.
    return Give(key, [&] { return new (storage) CStockKey2(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_CopyConstruct(ZiStockKeyStorage* storage,
                                                    const ZiStockKey* other, ZiStockKey** key) {
    // `other` must be a live key, as it is dereferenced for the copy constructor. If the copying
    // throws, *key is left unwritten and the storage holds no object to destruct.
    return Give(key, [&] { return new (storage) CStockKey2(*Unwrap(other)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Assign(ZiStockKey* key, const ZiStockKey* other) {
    // Both handles must already refer to constructed keys: this assigns to an existing object and
    // cannot stand in for ZiStockKey_CopyConstruct on raw storage.
    return Run([&] { *Unwrap(key) = *Unwrap(other); });
}

void ZIDADAZARU2_CDECL ZiStockKey_Destruct(ZiStockKey* key) {
    // Ends the object only; the storage remains the host's. This goes for keys built by the two
    // construct functions above, not for key pointers obtained from a pool.
    Unwrap(key)->~CStockKey2();
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Create(ZiStockKey* key, ZiServiceKey* serviceKey,
                                             ZiStockKey** result) {
    // This overload of Create answers with a key pointer, while the one behind
    // ZiStockKey_CreateFor answers with an int, so the two need different out-parameters as well
    // as different names.
    return Give(result, [&] { return Unwrap(key)->Create(Unwrap(serviceKey)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_CreateFor(ZiStockKey* key, ZiService* service,
                                                const char* symbol, size_t length, int flag,
                                                int* result) {
    return Give(result, [&] {
        // A nonzero `flag` of any value arrives as true. The text is made from pointer and length
        // within the call, so a failure to make it is reported as a status and *result stays as it
        // was.
        return Unwrap(key)->Create(Unwrap(service), TextIn(symbol, length), flag != 0);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_UpdateQuote(ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->UpdateQuote(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_IsMyID(ZiStockKey* key, const char* id, size_t length,
                                             int* result) {
    return Give(result, [&] { return Unwrap(key)->IsMyID(TextIn(id, length)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Release(ZiStockKey* key) {
    // Runs the member alone. The destructor is run by ZiStockKey_Destruct, which the host still
    // calls for a key it constructed.
    return Run([&] { Unwrap(key)->Release(); });
}

// --- Quote and attribute fields ---

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetField(ZiStockKey* key, int fieldId, int* result) {
    // ZI_OK means that the member returned, not that the field held anything: whatever the member
    // gives for an unknown field arrives in *result as an ordinary value.
    return Give(result, [&] { return Unwrap(key)->GetField(fieldId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceField(ZiStockKey* key, int fieldId, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetPriceField(fieldId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetVolumeField(ZiStockKey* key, int fieldId, double* result) {
    // Volumes come back as double, not int. Give checks at compile time that the widths agree, so
    // a member changed to return a 4-byte float would stop the build here instead of writing a
    // wrong value.
    return Give(result, [&] { return Unwrap(key)->GetVolumeField(fieldId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetFieldString(ZiStockKey* key, const ZiFormatHelper* helper,
                                                     int fieldId, int format1, int format2,
                                                     ZiText* result) {
    // The adapter is a temporary that lives until the end of the full expression, so the helper
    // pointer from Get is good for the whole member call and no longer; the member must not keep
    // it. If a function of the host's table is missing or reports failure, the adapter's exception
    // passes through the member and, unless caught there, comes out as ZI_E_HELPER, or as
    // ZI_E_NOMEMORY when that was the code it gave.
    return GiveText(result, [&] {
        return Unwrap(key)->GetFieldString(CFormatHelperAdapter(helper).Get(), fieldId, format1,
                                           format2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceFieldString(ZiStockKey* key,
                                                          const ZiFormatHelper* helper, int fieldId,
                                                          ZiText* result) {
    return GiveText(result, [&] {
        // A text made by the host's helper is copied twice on its way: from the table's ZiText
        // into a CString inside the adapter, then from the member's CString into *result. Each
        // block is thus freed by its own side's rules, and the host frees only the last one, with
        // ZiText_Free.
        return Unwrap(key)->GetPriceFieldString(CFormatHelperAdapter(helper).Get(), fieldId);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetVolumeFieldString(ZiStockKey* key,
                                                           const ZiFormatHelper* helper,
                                                           int fieldId, int format1, int format2,
                                                           ZiText* result) {
    return GiveText(result, [&] {
        return Unwrap(key)->GetVolumeFieldString(CFormatHelperAdapter(helper).Get(), fieldId,
                                                 format1, format2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceDiffString(const ZiStockKey* key,
                                                         const ZiFormatHelper* helper, int value1,
                                                         int value2, ZiText* result) {
    // GiveText clears *result before the call, so an earlier text is gone even if the call fails.
    // That clearing is also used on uninitialised texts and so cannot free an old block: a result
    // that is used again must go through ZiText_Free first.
    return GiveText(result, [&] {
        return Unwrap(key)->GetPriceDiffString(CFormatHelperAdapter(helper).Get(), value1, value2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_FindSpread(ZiStockKey* key, const ZiFormatHelper* helper,
                                                 int price, int* spread, int* result) {
    return Give(result, [&] {
        // `spread` goes straight to the member, outside Give's care: it may already have been
        // written when the call then fails, whereas *result is written only on success.
        return Unwrap(key)->FindSpread(CFormatHelperAdapter(helper).Get(), price, spread);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttr(ZiStockKey* key, const ZiStockAttr** result) {
    // Hands out a pointer to the attributes, not a copy, and const, so the host may read through
    // it but has nothing to free.
    return Give(result, [&] { return Unwrap(key)->GetAttr(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttrField(ZiStockKey* key, int fieldId, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetAttrField(fieldId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttrFieldString(ZiStockKey* key, int kind, int option,
                                                         int unused, ZiText* result) {
    return GiveText(result, [&] { return Unwrap(key)->GetAttrFieldString(kind, option, unused); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetDecimalPoint(const ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetDecimalPoint(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetDBLotSize(const ZiStockKey* key, int freq, int* result) {
    // The member takes a frequency type of its own here, so the int is converted first; the K-line
    // functions below pass their `freq` on as a plain int.
    return Give(result, [&] { return Unwrap(key)->GetDBLotSize(zicapi::UnwrapFreq(freq)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTradingUnit(ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetTradingUnit(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_IsTFXStockM(ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->IsTFXStockM(); });
}

// --- Tick subscriptions ---

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RefTickID(ZiStockKey* key, int tickId, int* result) {
    // The tick functions have two levels of failure: a throw gives an error status with *result
    // untouched, while a refusal by the member gives ZI_OK with the refusal in *result. A caller
    // has to check both.
    return Give(result, [&] { return Unwrap(key)->RefTickID(tickId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_SubscribeTickID(ZiStockKey* key, int tickId, int* result) {
    return Give(result, [&] { return Unwrap(key)->SubscribeTickID(tickId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_UnrefTickID(ZiStockKey* key, int tickId, int* result) {
    return Give(result, [&] { return Unwrap(key)->UnrefTickID(tickId); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickField(ZiStockKey* key, int tickId, int selector1,
                                                   int selector2, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetTickField(tickId, selector1, selector2); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickPriceField(ZiStockKey* key, int tickId, int selector1,
                                                        int selector2, int* result) {
    return Give(result,
                [&] { return Unwrap(key)->GetTickPriceField(tickId, selector1, selector2); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickVolumeField(ZiStockKey* key, int tickId, int selector1,
                                                         int selector2, double* result) {
    return Give(result,
                [&] { return Unwrap(key)->GetTickVolumeField(tickId, selector1, selector2); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickFieldString(ZiStockKey* key,
                                                         const ZiFormatHelper* helper, int tickId,
                                                         int selector1, int selector2, int format1,
                                                         int format2, ZiText* result) {
    return GiveText(result, [&] {
        // The selectors come before the formats, and all are ints, so the compiler would not
        // notice a swapped pair.
        return Unwrap(key)->GetTickFieldString(CFormatHelperAdapter(helper).Get(), tickId,
                                               selector1, selector2, format1, format2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickPriceFieldString(ZiStockKey* key,
                                                              const ZiFormatHelper* helper,
                                                              int tickId, int selector1,
                                                              int selector2, int format1,
                                                              int format2, ZiText* result) {
    return GiveText(result, [&] {
        return Unwrap(key)->GetTickPriceFieldString(CFormatHelperAdapter(helper).Get(), tickId,
                                                    selector1, selector2, format1, format2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickVolumeFieldString(ZiStockKey* key,
                                                               const ZiFormatHelper* helper,
                                                               int tickId, int selector1,
                                                               int selector2, int format1,
                                                               int format2, ZiText* result) {
    return GiveText(result, [&] {
        return Unwrap(key)->GetTickVolumeFieldString(CFormatHelperAdapter(helper).Get(), tickId,
                                                     selector1, selector2, format1, format2);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickSize(ZiStockKey* key, int tickId, int* result) {
    return Give(result, [&] { return Unwrap(key)->GetTickSize(tickId); });
}

// The members' own bodies, appending to the host's list (stockkey/internal/StockKeyCalls.h).
ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolTickNotify(ZiStockKey* key, ZiRTDataArgs* records,
                                                         int count, const ZiAppliedList* applied,
                                                         int* result) {
    // Reads *applied before Run is entered, so the list must not be null. The sink keeps a
    // reference to the host's struct, not a copy, so the struct and its two functions must stay
    // valid until the call returns.
    CAppliedSink sink(*applied);
    return Give(result, [&] {
        // Calls the body behind the member directly, since the member itself fills a vector. Each
        // record reaches the host's Append at once, and nothing is taken back on failure: if
        // Append takes the first record and refuses the second, the list keeps the first, and the
        // bad_alloc that leaves the body becomes ZI_E_NOMEMORY with *result unwritten.
        return CStockKeyCalls::OnSymbolTickNotify(*Unwrap(key), Unwrap(records), count, sink);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolTickListNotify(ZiStockKey* key, ZiRTDataArgs* record,
                                                             const ZiAppliedList* applied,
                                                             int* result) {
    CAppliedSink sink(*applied);
    return Give(result, [&] {
        // Takes one record and no count, unlike the function above; the sink and its failure rules
        // are the same.
        return CStockKeyCalls::OnSymbolTickListNotify(*Unwrap(key), Unwrap(record), sink);
    });
}

// --- K-line references and symbol notifications ---

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_AddRefKData(ZiStockKey* key, int freq, int* result) {
    return Give(result, [&] { return Unwrap(key)->AddRefKData(freq); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_SubscribeKData(ZiStockKey* key, int freq, int* result) {
    return Give(result, [&] { return Unwrap(key)->SubscribeKData(freq); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RemoveRefKData(ZiStockKey* key, int freq, int* result) {
    return Give(result, [&] { return Unwrap(key)->RemoveRefKData(freq); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RefTAData(ZiStockKey* key, int unused, int* result) {
    return Give(result, [&] { return Unwrap(key)->RefTAData(unused); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetKData(ZiStockKey* key, int freq, ZiKData** result) {
    // The result is a pointer to the K-line data, with no storage supplied by the host and so
    // nothing for it to free.
    return Give(result, [&] { return Unwrap(key)->GetKData(freq); });
}

// The indexes are the member's to leave as they were: it works on copies, written back with
// the result.
ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnHistDataChangeNotify(ZiStockKey* key, int freq, int hist1,
                                                             int hist2, int lookupValue, int hist3,
                                                             int hist4, int hist5, int* index1,
                                                             int* index2, int* result) {
    // Both indexes are read as well as written, and read outside Run, so they must point to
    // initialised ints.
    int first = *index1;
    int second = *index2;
    // Run is used because three values go out. They are written only after the member has
    // returned: with indexes 5 and 9, a member that moves the first to 6 and then throws leaves
    // the host with 5 and 9 and the old *result.
    return Run([&] {
        *result = Wrap(Unwrap(key)->OnHistDataChangeNotify(freq, hist1, hist2, lookupValue, hist3,
                                                           hist4, hist5, first, second));
        *index1 = first;
        *index2 = second;
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnMinDataNotify(ZiStockKey* key, int* result) {
    // The notifications take nothing but the key; the member's answer goes to *result, apart from
    // the status.
    return Give(result, [&] { return Unwrap(key)->OnMinDataNotify(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolSunriseNotify(ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->OnSymbolSunriseNotify(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolQuoteNotify(ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(key)->OnSymbolQuoteNotify(); });
}
