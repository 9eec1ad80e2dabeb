// The one place where the C interface's types become the classes' and back: a handle is the
// address of the library's object (or of the host's service object) under another name, a
// record is the service's record field for field, a result is the member's of the same
// width. Each C function is then unwrap, call, wrap. Owns nothing; nothing changes state.
// The checks below hold ziDadazAru2C.h to the classes on every platform the library builds
// for. Internal to the library: not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pool/StockkeyPoolMgr2.h"
#include "service/Interfaces.h"
#include "stockkey/StockKey2.h"
#include "ziDadazAru2C.h"

namespace zicapi {

// Unwrap from the C type to the C++ type and Wrap back, for pointers and pointers to const.
#define ZI_DEFINE_CONVERSIONS(CppType, CType)                                                      \
    inline CppType* Unwrap(CType* p) noexcept {                                                    \
        return reinterpret_cast<CppType*>(p);                                                      \
    }                                                                                              \
    inline const CppType* Unwrap(const CType* p) noexcept {                                        \
        return reinterpret_cast<const CppType*>(p);                                                \
    }                                                                                              \
    inline CType* Wrap(CppType* p) noexcept {                                                      \
        return reinterpret_cast<CType*>(p);                                                        \
    }                                                                                              \
    inline const CType* Wrap(const CppType* p) noexcept {                                          \
        return reinterpret_cast<const CType*>(p);                                                  \
    }

ZI_DEFINE_CONVERSIONS(CStockKey2, ZiStockKey)
ZI_DEFINE_CONVERSIONS(CStockkeyPoolMgr2, ZiPool)
ZI_DEFINE_CONVERSIONS(VUZorodir::IVUZorodir, ZiService)
ZI_DEFINE_CONVERSIONS(VUZorodir::IStockKey, ZiServiceKey)
ZI_DEFINE_CONVERSIONS(VUZorodir::ISymbolInstantKData, ZiKData)
ZI_DEFINE_CONVERSIONS(VUZorodir::RTDataArgs, ZiRTDataArgs)
ZI_DEFINE_CONVERSIONS(VUZorodir::StockAttr, ZiStockAttr)
#undef ZI_DEFINE_CONVERSIONS

// A frequency: the enumeration has a 32-bit int beneath it, so every int passes unchanged.
inline VUZorodir::FREQ_TYPE UnwrapFreq(int freq) noexcept {
    return static_cast<VUZorodir::FREQ_TYPE>(freq);
}

// The address of a service-wide message's payload as the member takes it.
inline LONG_PTR UnwrapPayload(const void* data) noexcept {
    return reinterpret_cast<LONG_PTR>(data);
}

// A truth value as 0 or 1; a number as it is (written to a C type of its width, see Give).
inline int Wrap(bool value) noexcept {
    return value ? 1 : 0;
}
template <typename Number, typename = std::enable_if_t<std::is_arithmetic<Number>::value>>
Number Wrap(Number value) noexcept {
    return value;
}
// What a subscription left, as the C constants name it.
inline int Wrap(ziDadazAru2::SeriesRef value) noexcept {
    return static_cast<int>(value);
}
static_assert(static_cast<int>(ziDadazAru2::SeriesRef::kRefused) == ZI_SERIES_REFUSED &&
                  static_cast<int>(ziDadazAru2::SeriesRef::kSubscribed) == ZI_SERIES_SUBSCRIBED &&
                  static_cast<int>(ziDadazAru2::SeriesRef::kReferenceOnly) ==
                      ZI_SERIES_REFERENCE_ONLY,
              "the C constants name what a subscription left");

// The objects are built in the host's storage.
static_assert(sizeof(CStockKey2) == ZI_STOCKKEY_SIZE, "ZI_STOCKKEY_SIZE is a stock key's size");
static_assert(alignof(CStockKey2) <= alignof(ZiStockKeyStorage),
              "ZiStockKeyStorage aligns a stock key");
static_assert(sizeof(CStockkeyPoolMgr2) == ZI_POOL_SIZE, "ZI_POOL_SIZE is a pool manager's size");
static_assert(alignof(CStockkeyPoolMgr2) <= alignof(ZiPoolStorage),
              "ZiPoolStorage aligns a pool manager");

// The C types stand for the classes' 32-bit types.
static_assert(sizeof(int) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4,
              "int, LONG and DWORD are 32 bits");
static_assert(std::is_same<std::int32_t, int>::value, "the service's int32 is int");

// The records, field for field.
#define ZI_SAME_FIELD(CType, CppType, field)                                                       \
    static_assert(offsetof(CType, field) == offsetof(CppType, field) &&                            \
                      sizeof(CType::field) == sizeof(CppType::field),                              \
                  #CType "::" #field " lies where the service's does")
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, nAttr112);
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, szSymbolID);
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, szText2);
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, nAttr110);
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, nAttr111);
ZI_SAME_FIELD(ZiStockAttr, VUZorodir::StockAttr, nDecimal);
ZI_SAME_FIELD(ZiRTDataArgs, VUZorodir::RTDataArgs, nTickID);
ZI_SAME_FIELD(ZiRTDataArgs, VUZorodir::RTDataArgs, nValue1);
ZI_SAME_FIELD(ZiRTDataArgs, VUZorodir::RTDataArgs, nValue2);
#undef ZI_SAME_FIELD
static_assert(sizeof(ZiStockAttr) == sizeof(VUZorodir::StockAttr), "ZiStockAttr's size");
static_assert(sizeof(ZiRTDataArgs) == sizeof(VUZorodir::RTDataArgs), "ZiRTDataArgs's size");

} // namespace zicapi
