/*
 * ziDadazAru2C.h: the library's C interface, for hosts built with any compiler.
 *
 * Every public member of CStockKey2 and CStockkeyPoolMgr2 has a function here, named
 * ZiStockKey_<member> or ZiPool_<member>, that calls that member and gives the same result
 * under the same rules (calls from inside calls, running out of memory, the missing values):
 * the class headers (stockkey/StockKey2.h, pool/StockkeyPoolMgr2.h) say what each one does.
 * This header only says how the C form differs.
 *
 * The conventions, for every function:
 *  - No exception ever leaves a function. A function gives a ZiStatus: ZI_OK, or the reason
 *    the member did not finish (it would have thrown). Its results go to the pointers it
 *    is given, written only on ZI_OK, but for a ZiText result, which is always written: the
 *    text on ZI_OK, the empty text otherwise.
 *  - A stock key or a pool manager is the address of the library's object (ZiStockKey*,
 *    ZiPool*), built in storage of the host's (ZiStockKeyStorage, ZiPoolStorage) by a
 *    Construct function and ended by Destruct; or, for a stock key, one that a pool gives.
 *    A stock key's address stays the same for as long as it lives, so hosts may compare
 *    the addresses ZiPool_GetPoolStockKey and ZiPool_Search give, as they compare the
 *    classes' pointers. The host never copies the storage's bytes: Copy and Assign do.
 *  - Text in is a pointer and a length (any bytes, zeros included; a null pointer with
 *    length 0 is the empty text); one of more than 15 characters is copied for the call,
 *    which can run out of memory. Text out is a ZiText, which the host reads with
 *    ZI_TEXT_DATA and gives back with ZiText_Free; a result ZiText is written without being
 *    read, so give back what it held before reusing it. The service is asked once per call.
 *  - A bool of the classes is an int here, 0 or 1; a LONG or an int32 is an int; a DWORD list
 *    number is an unsigned int. int is 32 bits on every platform the library builds for.
 *  - The service's objects are the host's C++ objects (VUZorodir's interfaces), passed as
 *    opaque pointers; a C++ host converts with reinterpret_cast both ways.
 *  - A format helper is a table of functions (ZiFormatHelper) that report failure rather
 *    than throw; a null table is no format helper.
 *  - Functions are __cdecl on Windows whatever the host's default, and exported under their
 *    plain names.
 *
 * This header is C89 and C++.
 */
#ifndef ZIDADAZARU2C_H
#define ZIDADAZARU2C_H

#ifdef __cplusplus
#include <cstddef>
#else
#include <stddef.h>
#endif

/* ZIDADAZARU2_C_API marks the exported functions (as ZIDADAZARU2_API does the classes);
 * ZIDADAZARU2_CDECL fixes their calling convention on Windows. */
#if defined(ZIDADAZARU2_STATIC)
#define ZIDADAZARU2_C_API
#elif defined(_WIN32)
#if defined(ZIDADAZARU2_BUILDING)
#define ZIDADAZARU2_C_API __declspec(dllexport)
#else
#define ZIDADAZARU2_C_API __declspec(dllimport)
#endif
#else
#define ZIDADAZARU2_C_API __attribute__((visibility("default")))
#endif
#if !defined(ZIDADAZARU2_CDECL)
#if defined(_WIN32)
#define ZIDADAZARU2_CDECL __cdecl
#else
#define ZIDADAZARU2_CDECL
#endif
#endif

/* The version of this interface; ZiC_InterfaceVersion() gives the loaded library's. A
 * library of the same number, or a larger one, serves a host built against this header. */
#define ZIDADAZARU2_C_INTERFACE_VERSION 2

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status -------------------------------------------------------------------------- */

typedef int ZiStatus;
/* The member finished; its results are written. */
#define ZI_OK 0
/* The library ran out of memory (where the member would have thrown std::bad_alloc or the
 * memory exception); the books are as the member's comment says for running out of memory. */
#define ZI_E_NOMEMORY 1
/* A function of the format helper reported failure; the getter gave no result. */
#define ZI_E_HELPER 2
/* Any other exception, which only a service object that throws can cause (it must not); the
 * books are as for running out of memory (docs/RELIABILITY.md, "A service that throws"). */
#define ZI_E_EXCEPTION 3

/* ---- What a subscription left (SubscribeTickID, SubscribeKData) ----------------------- */

/* Nothing taken; nothing to give back. */
#define ZI_SERIES_REFUSED 0
/* The reference taken and the series object kept. */
#define ZI_SERIES_SUBSCRIBED 1
/* The reference taken, but the service gave no object: UnrefTickID or RemoveRefKData gives it
 * back. */
#define ZI_SERIES_REFERENCE_ONLY 2

/* ---- Objects --------------------------------------------------------------------------- */

typedef struct ZiStockKey ZiStockKey; /* a CStockKey2 */
typedef struct ZiPool ZiPool;         /* a CStockkeyPoolMgr2 */
typedef struct ZiService ZiService;   /* a VUZorodir::IVUZorodir, the host's */
typedef struct ZiServiceKey ZiServiceKey; /* a VUZorodir::IStockKey, the host's */
typedef struct ZiKData ZiKData;       /* a VUZorodir::ISymbolInstantKData, the host's */

/* The sizes of the classes' objects on this platform; the library is built to match. */
#if defined(_WIN64) || defined(__LP64__) || defined(_LP64)
#define ZI_STOCKKEY_SIZE 104
#define ZI_POOL_SIZE 1008
#elif defined(_WIN32)
#define ZI_STOCKKEY_SIZE 52
#define ZI_POOL_SIZE 528
#else
#define ZI_STOCKKEY_SIZE 52
#define ZI_POOL_SIZE 512
#endif

/* Room for one object, aligned as the library's object is on each platform (a stock key as
 * a pointer; a pool manager as a double, where that is wider). */
typedef union ZiStockKeyStorage {
    void* alignPointer;
    unsigned char bytes[ZI_STOCKKEY_SIZE];
} ZiStockKeyStorage;
typedef union ZiPoolStorage {
    double alignDouble;
    void* alignPointer;
    unsigned char bytes[ZI_POOL_SIZE];
} ZiPoolStorage;

/* VUZorodir::StockAttr and VUZorodir::RTDataArgs, field for field. */
typedef struct ZiStockAttr {
    short nAttr112;
    char szSymbolID[40];
    char szText2[54];
    int nAttr110;
    int nAttr111;
    int nDecimal;
} ZiStockAttr;
typedef struct ZiRTDataArgs {
    int nTickID;
    int nValue1;
    int nValue2;
} ZiRTDataArgs;

/* ---- Text out -------------------------------------------------------------------------- */

/* Texts of up to this many characters live inside the ZiText. */
#define ZI_TEXT_LOCAL 23
/* A text given out: `length` characters and a terminating zero, in `local` or, when longer,
 * in `heap`, a block of the library's. A ZiText filled with zero bytes is the empty text. */
typedef struct ZiText {
    char* heap;
    size_t length;
    char local[ZI_TEXT_LOCAL + 1];
} ZiText;
/* The text's characters, zero-terminated. */
#define ZI_TEXT_DATA(text) ((text)->heap ? (text)->heap : (text)->local)

/* Gives back the text's block, if it has one, and leaves the empty text. */
ZIDADAZARU2_C_API void ZIDADAZARU2_CDECL ZiText_Free(ZiText* text);
/* Makes `text` (a valid ZiText) a copy of `length` bytes at `data` (null: the empty text); for
 * format helpers. ZI_E_NOMEMORY, also given for a length of INT_MAX or more (which no text of
 * the library's reaches), leaves it as it was. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiText_Set(ZiText* text, const char* data,
                                                        size_t length);

/* ---- The format helper ------------------------------------------------------------------ */

/* VUZorodir::IFormatHelper as C functions, each given `context`. A function gives 0 when it
 * wrote its result (a text with ZiText_Set into `text`, which comes empty), ZI_E_NOMEMORY when
 * it ran out of memory (ZiText_Set's status, passed on), anything else when it could not;
 * the library's call then gives that status, ZI_E_HELPER for any but ZI_E_NOMEMORY, as for a
 * function left null. */
typedef struct ZiFormatHelper {
    void* context;
    int(ZIDADAZARU2_CDECL* FormatPrice)(void* context, int value, int radix, int decimals,
                                        int spread, ZiText* text);
    int(ZIDADAZARU2_CDECL* FormatVolume)(void* context, double value, int format1, int format2,
                                         ZiText* text);
    int(ZIDADAZARU2_CDECL* FindSpread)(void* context, const ZiStockAttr* attr, int price,
                                       int* spread, int* result);
    int(ZIDADAZARU2_CDECL* GetPriceDiffString)(void* context, const ZiStockAttr* attr,
                                               int value1, int value2, ZiText* text);
} ZiFormatHelper;

/* ---- The version ------------------------------------------------------------------------- */

/* The loaded library's ZIDADAZARU2_C_INTERFACE_VERSION. */
ZIDADAZARU2_C_API int ZIDADAZARU2_CDECL ZiC_InterfaceVersion(void);

/* ---- CStockKey2 ------------------------------------------------------------------------ */

/* Construction, copying and binding. *key is the storage's address. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Construct(ZiStockKeyStorage* storage,
                                                                  ZiStockKey** key);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_CopyConstruct(
    ZiStockKeyStorage* storage, const ZiStockKey* other, ZiStockKey** key);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Assign(ZiStockKey* key,
                                                               const ZiStockKey* other);
ZIDADAZARU2_C_API void ZIDADAZARU2_CDECL ZiStockKey_Destruct(ZiStockKey* key);
/* Create(IStockKey*): *result is `key` or null. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Create(ZiStockKey* key,
                                                               ZiServiceKey* serviceKey,
                                                               ZiStockKey** result);
/* Create(IVUZorodir*, const CString&, bool). */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_CreateFor(ZiStockKey* key,
                                                                  ZiService* service,
                                                                  const char* symbol,
                                                                  size_t length, int flag,
                                                                  int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_UpdateQuote(ZiStockKey* key,
                                                                    int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_IsMyID(ZiStockKey* key, const char* id,
                                                               size_t length, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_Release(ZiStockKey* key);

/* Quote and attribute fields. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetField(ZiStockKey* key, int fieldId,
                                                                 int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceField(ZiStockKey* key,
                                                                      int fieldId, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetVolumeField(ZiStockKey* key,
                                                                       int fieldId,
                                                                       double* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int fieldId, int format1, int format2,
    ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int fieldId, ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetVolumeFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int fieldId, int format1, int format2,
    ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetPriceDiffString(
    const ZiStockKey* key, const ZiFormatHelper* helper, int value1, int value2,
    ZiText* result);
/* `spread` goes to the format helper's FindSpread as the member passes it: the helper writes
 * `*spread`, even in a call that then fails. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_FindSpread(ZiStockKey* key,
                                                                   const ZiFormatHelper* helper,
                                                                   int price, int* spread,
                                                                   int* result);
/* The service's record, or null; not to be kept. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttr(ZiStockKey* key,
                                                                const ZiStockAttr** result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttrField(ZiStockKey* key,
                                                                     int fieldId, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetAttrFieldString(ZiStockKey* key,
                                                                           int kind, int option,
                                                                           int unused,
                                                                           ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetDecimalPoint(const ZiStockKey* key,
                                                                        int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetDBLotSize(const ZiStockKey* key,
                                                                     int freq, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTradingUnit(ZiStockKey* key,
                                                                       int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_IsTFXStockM(ZiStockKey* key,
                                                                    int* result);

/* Tick subscriptions. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RefTickID(ZiStockKey* key, int tickId,
                                                                  int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_SubscribeTickID(ZiStockKey* key,
                                                                        int tickId,
                                                                        int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_UnrefTickID(ZiStockKey* key,
                                                                    int tickId, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickField(ZiStockKey* key,
                                                                     int tickId, int selector1,
                                                                     int selector2, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickPriceField(ZiStockKey* key,
                                                                          int tickId,
                                                                          int selector1,
                                                                          int selector2,
                                                                          int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickVolumeField(ZiStockKey* key,
                                                                           int tickId,
                                                                           int selector1,
                                                                           int selector2,
                                                                           double* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int tickId, int selector1, int selector2,
    int format1, int format2, ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickPriceFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int tickId, int selector1, int selector2,
    int format1, int format2, ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickVolumeFieldString(
    ZiStockKey* key, const ZiFormatHelper* helper, int tickId, int selector1, int selector2,
    int format1, int format2, ZiText* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetTickSize(ZiStockKey* key, int tickId,
                                                                    int* result);
/* The host's list of applied records, in place of the members' std::vector: Append is called
 * where the member calls push_back, as each record is applied (0: appended; anything else:
 * no room, which fails the call with ZI_E_NOMEMORY as push_back's exception would), IsEmpty
 * where it asks empty(). Called from inside the notification, so the list is the member's
 * vector at every moment, for what the service calls back too. The list and both its
 * functions must be given (records may be null, as for the member). */
typedef struct ZiAppliedList {
    void* context;
    int(ZIDADAZARU2_CDECL* Append)(void* context, ZiRTDataArgs* record);
    int(ZIDADAZARU2_CDECL* IsEmpty)(void* context);
} ZiAppliedList;
/* OnSymbolTickNotify(records, count, applied), `applied` the host's list. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolTickNotify(
    ZiStockKey* key, ZiRTDataArgs* records, int count, const ZiAppliedList* applied,
    int* result);
/* OnSymbolTickListNotify(record, applied), `applied` the host's list. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolTickListNotify(
    ZiStockKey* key, ZiRTDataArgs* record, const ZiAppliedList* applied, int* result);

/* K-line references and symbol notifications. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_AddRefKData(ZiStockKey* key, int freq,
                                                                    int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_SubscribeKData(ZiStockKey* key,
                                                                       int freq, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RemoveRefKData(ZiStockKey* key,
                                                                       int freq, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_RefTAData(ZiStockKey* key, int unused,
                                                                  int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_GetKData(ZiStockKey* key, int freq,
                                                                 ZiKData** result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnHistDataChangeNotify(
    ZiStockKey* key, int freq, int hist1, int hist2, int lookupValue, int hist3, int hist4,
    int hist5, int* index1, int* index2, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnMinDataNotify(ZiStockKey* key,
                                                                        int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolSunriseNotify(ZiStockKey* key,
                                                                              int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiStockKey_OnSymbolQuoteNotify(ZiStockKey* key,
                                                                            int* result);

/* ---- CStockkeyPoolMgr2 ----------------------------------------------------------------- */

/* Construction, copying and the service. *pool is the storage's address. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_Construct(ZiPoolStorage* storage,
                                                              int maxUnusedPoolSize,
                                                              ZiPool** pool);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_CopyConstruct(ZiPoolStorage* storage,
                                                                  const ZiPool* other,
                                                                  ZiPool** pool);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_Assign(ZiPool* pool, const ZiPool* other);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_Swap(ZiPool* pool, ZiPool* other);
ZIDADAZARU2_C_API void ZIDADAZARU2_CDECL ZiPool_Destruct(ZiPool* pool);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_Init(ZiPool* pool, ZiService* service,
                                                         int* result);

/* Single symbols. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_AddPoolStockKey(ZiPool* pool,
                                                                    const char* symbol,
                                                                    size_t length, int keep,
                                                                    int createFlag, int* result);
/* DelPoolStockKey(const CString&). */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_DelPoolStockKey(ZiPool* pool,
                                                                    const char* symbol,
                                                                    size_t length, int* result);
/* DelPoolStockKey(CStockKey2*). */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_DelPoolStockKeyOf(ZiPool* pool,
                                                                      ZiStockKey* key,
                                                                      int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_GetPoolStockKey(const ZiPool* pool,
                                                                    const char* symbol,
                                                                    size_t length,
                                                                    ZiStockKey** result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_Search(const ZiPool* pool,
                                                           const char* attrText, size_t length,
                                                           ZiStockKey** result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_UseCount(const ZiPool* pool,
                                                             ZiStockKey* key, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_CheckStockkey(ZiPool* pool,
                                                                  const char* list,
                                                                  size_t length,
                                                                  int createFlag);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_ClearPoolStockKey(ZiPool* pool);

/* Reclamation, renewal and the unused store's maximum. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_ReclaimPoolStockKey(ZiPool* pool);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_RenewPoolStockKey(ZiPool* pool,
                                                                      const char* symbol,
                                                                      size_t length,
                                                                      int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_SetMaxUnusedPoolSize(ZiPool* pool,
                                                                         int maxSize);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_GetMaxUnusedPoolSize(const ZiPool* pool,
                                                                         int* result);

/* Symbol lists and the quote proxy. */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_AddPoolStockKeys(ZiPool* pool,
                                                                     const char* list,
                                                                     size_t length, int keep,
                                                                     int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdatePoolStockKeys(ZiPool* pool,
                                                                        const char* list,
                                                                        size_t length, int keep,
                                                                        int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_AddQuoteListWithData(
    ZiPool* pool, const char* list, size_t length, int proxyFlag, int createFlag,
    unsigned int* listNumber);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdateQuoteListWithData(
    ZiPool* pool, unsigned int listNumber, const char* list, size_t length, int proxyFlag,
    int createFlag, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_RemoveQuoteListWithData(
    ZiPool* pool, unsigned int listNumber, int* result);
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_UpdateStocksData(ZiPool* pool, int value,
                                                                     const char* list,
                                                                     size_t length);

/* Service-wide notifications: `data` is the payload's address (the member's LONG_PTR). */
ZIDADAZARU2_C_API ZiStatus ZIDADAZARU2_CDECL ZiPool_DoZQSDataNotify(ZiPool* pool,
                                                                    unsigned int message,
                                                                    const void* data,
                                                                    int* result);

#ifdef __cplusplus
}
#endif

#endif /* ZIDADAZARU2C_H */
