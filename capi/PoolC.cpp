// The C functions of CStockkeyPoolMgr2: each unwraps, calls the member, wraps (ziDadazAru2C.h).
#include <new>

#include "capi/internal/Boundary.h"
#include "capi/internal/Text.h"
#include "capi/internal/Wrap.h"
#include "ziDadazAru2C.h"

using zicapi::Give;
using zicapi::Run;
using zicapi::TextIn;
using zicapi::Unwrap;

// --- Construction, copying and the service ---

ZiStatus ZIDADAZARU2_CDECL ZiPool_Construct(ZiPoolStorage* storage, int maxUnusedPoolSize,
                                            ZiPool** pool) {
    // Placement new builds the pool inside the host's storage and allocates no block for the
    // object itself. The handle given back refers to that storage, which must therefore stay in
    // place until ZiPool_Destruct. If the constructor throws, *pool is not written and there is
    // nothing to destruct.
    return Give(pool, [&] { return new (storage) CStockkeyPoolMgr2(maxUnusedPoolSize); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_CopyConstruct(ZiPoolStorage* storage, const ZiPool* other,
                                                ZiPool** pool) {
    // The copy is a pool of its own in its own storage, so it needs its own ZiPool_Destruct
    // besides the one for `other`.
    return Give(pool, [&] { return new (storage) CStockkeyPoolMgr2(*Unwrap(other)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_Assign(ZiPool* pool, const ZiPool* other) {
    // Run rather than Give, since the assignment has no answer to hand back: the status says only
    // whether it finished or threw.
    return Run([&] { *Unwrap(pool) = *Unwrap(other); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_Swap(ZiPool* pool, ZiPool* other) {
    return Run([&] { Unwrap(pool)->swap(*Unwrap(other)); });
}

void ZIDADAZARU2_CDECL ZiPool_Destruct(ZiPool* pool) {
    // An explicit destructor call, the counterpart of the placement new: it ends the object but
    // does not free the storage, which is the host's to reuse or release. It must run once for
    // each constructed pool, and the handle is dead afterwards.
    Unwrap(pool)->~CStockkeyPoolMgr2();
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_Init(ZiPool* pool, ZiService* service, int* result) {
    // Two answers come back. The status tells whether Init returned or threw, and *result holds
    // what Init itself returned, so ZI_OK alone does not mean that Init succeeded.
    return Give(result, [&] { return Unwrap(pool)->Init(Unwrap(service)); });
}

// --- Single symbols ---

ZiStatus ZIDADAZARU2_CDECL ZiPool_AddPoolStockKey(ZiPool* pool, const char* symbol, size_t length,
                                                  int keep, int createFlag, int* result) {
    return Give(result, [&] {
        // The C flags are ints, and comparing with 0 makes any nonzero value true: a `keep` of 2
        // arrives as true, as 1 does. TextIn runs inside the lambda, so an exception from making
        // the text also becomes a status.
        return Unwrap(pool)->AddPoolStockKey(TextIn(symbol, length), keep != 0, createFlag != 0);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_DelPoolStockKey(ZiPool* pool, const char* symbol, size_t length,
                                                  int* result) {
    return Give(result, [&] { return Unwrap(pool)->DelPoolStockKey(TextIn(symbol, length)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_DelPoolStockKeyOf(ZiPool* pool, ZiStockKey* key, int* result) {
    // The type of the unwrapped key picks the DelPoolStockKey overload that takes a key instead of
    // a text. C has no overloads, hence the separate function name.
    return Give(result, [&] { return Unwrap(pool)->DelPoolStockKey(Unwrap(key)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_GetPoolStockKey(const ZiPool* pool, const char* symbol,
                                                  size_t length, ZiStockKey** result) {
    // The key is handed out as a pointer, not as a new object in host storage, so it is not one to
    // pass to ZiStockKey_Destruct.
    return Give(result, [&] { return Unwrap(pool)->GetPoolStockKey(TextIn(symbol, length)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_Search(const ZiPool* pool, const char* attrText, size_t length,
                                         ZiStockKey** result) {
    return Give(result, [&] { return Unwrap(pool)->Search(TextIn(attrText, length)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_UseCount(const ZiPool* pool, ZiStockKey* key, int* result) {
    return Give(result, [&] { return Unwrap(pool)->UseCount(Unwrap(key)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_CheckStockkey(ZiPool* pool, const char* list, size_t length,
                                                int createFlag) {
    return Run([&] { Unwrap(pool)->CheckStockkey(TextIn(list, length), createFlag != 0); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_ClearPoolStockKey(ZiPool* pool) {
    return Run([&] { Unwrap(pool)->ClearPoolStockKey(); });
}

// --- Reclamation, renewal and the unused store's maximum ---

ZiStatus ZIDADAZARU2_CDECL ZiPool_ReclaimPoolStockKey(ZiPool* pool) {
    return Run([&] { Unwrap(pool)->ReclaimPoolStockKey(); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_RenewPoolStockKey(ZiPool* pool, const char* symbol, size_t length,
                                                    int* result) {
    return Give(result, [&] { return Unwrap(pool)->RenewPoolStockKey(TextIn(symbol, length)); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_SetMaxUnusedPoolSize(ZiPool* pool, int maxSize) {
    // The size is passed on unchecked, so zero and negative values reach the member as they are.
    return Run([&] { Unwrap(pool)->SetMaxUnusedPoolSize(maxSize); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_GetMaxUnusedPoolSize(const ZiPool* pool, int* result) {
    // If the call throws, *result keeps whatever it held before, so the status has to be looked at
    // first.
    return Give(result, [&] { return Unwrap(pool)->GetMaxUnusedPoolSize(); });
}

// --- Symbol lists and the quote proxy ---

ZiStatus ZIDADAZARU2_CDECL ZiPool_AddPoolStockKeys(ZiPool* pool, const char* list, size_t length,
                                                   int keep, int* result) {
    return Give(result,
                [&] { return Unwrap(pool)->AddPoolStockKeys(TextIn(list, length), keep != 0); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdatePoolStockKeys(ZiPool* pool, const char* list, size_t length,
                                                      int keep, int* result) {
    return Give(result,
                [&] { return Unwrap(pool)->UpdatePoolStockKeys(TextIn(list, length), keep != 0); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_AddQuoteListWithData(ZiPool* pool, const char* list,
                                                       size_t length, int proxyFlag, int createFlag,
                                                       unsigned int* listNumber) {
    return Give(listNumber, [&] {
        // The list number is written only once the member has returned. It comes back as an
        // unsigned int, the type in which the update and remove functions take it.
        return Unwrap(pool)->AddQuoteListWithData(TextIn(list, length), proxyFlag != 0,
                                                  createFlag != 0);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdateQuoteListWithData(ZiPool* pool, unsigned int listNumber,
                                                          const char* list, size_t length,
                                                          int proxyFlag, int createFlag,
                                                          int* result) {
    return Give(result, [&] {
        // Returns the member's int answer; the list keeps the number the caller passed, as no new
        // one is handed out here.
        return Unwrap(pool)->UpdateQuoteListWithData(listNumber, TextIn(list, length),
                                                     proxyFlag != 0, createFlag != 0);
    });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_RemoveQuoteListWithData(ZiPool* pool, unsigned int listNumber,
                                                          int* result) {
    return Give(result, [&] { return Unwrap(pool)->RemoveQuoteListWithData(listNumber); });
}

ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdateStocksData(ZiPool* pool, int value, const char* list,
                                                   size_t length) {
    return Run([&] { Unwrap(pool)->UpdateStocksData(value, TextIn(list, length)); });
}

// --- Service-wide notifications ---

ZiStatus ZIDADAZARU2_CDECL ZiPool_DoZQSDataNotify(ZiPool* pool, unsigned int message,
                                                  const void* data, int* result) {
    return Give(result, [&] {
        // `data` is an untyped pointer, so it goes through a conversion of its own instead of an
        // Unwrap overload chosen by handle type.
        return Unwrap(pool)->DoZQSDataNotify(message, zicapi::UnwrapPayload(data));
    });
}
