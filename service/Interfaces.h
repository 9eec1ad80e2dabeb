/// \file
/// The operations of the market data service that the library calls. The host hands in an
/// IVUZorodir; every object the service gives out is one reference that its receiver gives
/// back once, with that object's own Release. Truth results are 32-bit, nonzero for success.
/// Where the library passes an argument through or passes a constant, what the value stands
/// for is the service's business: the comments say only what the library does with it.
///
/// IFormatHelper is written in terms of a `CString`: the library's (platform/String.h), or,
/// where ZIDADAZARU2_HOST_CSTRING is defined, the one the host declared before including this
/// header. The shim (ziDadazAru2Shim.h) takes the host's, and adapts the host's helper on the
/// host's side: a class returned by value from a virtual does not cross between compilers.
/// The other interfaces cross as they are, so each keeps to what every compiler lays out
/// alike: no overloaded virtuals, the destructor declared last, nothing returned by value but
/// integers and pointers (tests/msvc/check_interfaces.py holds them to it).
#pragma once

#include <cstdint>

#if !defined(ZIDADAZARU2_HOST_CSTRING)
#include "platform/String.h"
#endif
#include "service/ServiceTypes.h"

namespace VUZorodir {

class IStockKey;
class ISymbolQuote;
class ISymbolTick;
class ISymbolInstantKData;

/// The market data service, handed in by the host (CStockkeyPoolMgr2::Init,
/// CStockKey2::Create).
class IVUZorodir {
public:
    /// A new IStockKey reference for the symbol `symbolId` names, or null. The library passes
    /// the symbol text as the host gave it.
    virtual IStockKey* GetStockKey(const char* symbolId) = 0;

protected:
    /// The host owns the service; the library never deletes it.
    virtual ~IVUZorodir() = default;
};

/// The service's key for one symbol: its attributes, and the quote, tick series and K-line
/// data got through it.
class IStockKey {
public:
    /// Gives back this reference.
    virtual void Release() = 0;
    /// The key's attributes or null; owned by the service, to be read anew on every use.
    /// The library always passes 0 as `which`.
    virtual const StockAttr* GetAttr(std::int32_t which) = 0;
    /// Asked before the first GetQuote; truth. After a refusal the library asks again on its
    /// next quote refresh.
    virtual std::int32_t RequestQuote() = 0;
    /// Takes one subscription to the tick series `tickId`; truth. The library calls it once
    /// for each CStockKey2::RefTickID.
    virtual std::int32_t AddTickRef(std::int32_t tickId) = 0;
    /// Drops one subscription to the tick series `tickId`; truth. The library calls it once
    /// for each CStockKey2::UnrefTickID.
    virtual std::int32_t RemoveTickRef(std::int32_t tickId) = 0;
    /// Takes one reference to the K-line data of frequency `freq`; truth. The library always
    /// passes 1 as `kind`.
    virtual std::int32_t AddKDataRef(std::int32_t kind, std::int32_t freq) = 0;
    /// Drops one reference to the K-line data of frequency `freq`; truth; `kind` is 1.
    virtual std::int32_t RemoveKDataRef(std::int32_t kind, std::int32_t freq) = 0;
    /// Truth: whether the identifier `id` names this key's symbol.
    virtual std::int32_t IsMyID(const char* id) = 0;
    /// The key's quote: a new reference, or null.
    virtual ISymbolQuote* GetQuote() = 0;
    /// The object of the tick series `tickId`: a new reference, or null. Asked after an
    /// accepted AddTickRef of the same tick id.
    virtual ISymbolTick* GetTick(std::int32_t tickId) = 0;
    /// The K-line object of frequency `freq`: a new reference, or null; `kind` is 1. Asked
    /// after an accepted AddKDataRef of the same frequency.
    virtual ISymbolInstantKData* GetKData(std::int32_t kind, std::int32_t freq) = 0;
    /// A 32-bit value for the frequency `freq`, which CStockKey2::GetDBLotSize passes on.
    virtual std::int32_t GetDBLotSize(FREQ_TYPE freq) = 0;

protected:
    /// A key ends with Release, never through delete.
    virtual ~IStockKey() = default;
};

/// A symbol's quote: its fields, by id.
class ISymbolQuote {
public:
    /// Gives back this reference.
    virtual void Release() = 0;
    /// Refreshes the quote; truth. The library always passes 1 as `mode`.
    virtual std::int32_t Update(std::int32_t mode) = 0;
    /// The value of the quote field `fieldId`. The library passes the host's field ids
    /// through unchanged; which field an id names is the service's.
    virtual std::int32_t GetField(std::int32_t fieldId) = 0;

protected:
    /// A quote ends with Release, never through delete.
    virtual ~ISymbolQuote() = default;
};

/// One tick series of a symbol, by tick id.
class ISymbolTick {
public:
    /// Gives back this reference.
    virtual void Release() = 0;
    /// The length of the series.
    virtual std::int32_t GetTickSize() = 0;
    /// The value that `selector1` and `selector2` pick. The library passes the host's
    /// selectors through unchanged, in this order.
    virtual std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) = 0;
    /// Applies one real-time record: `value1` and `value2` are its RTDataArgs::nValue1 and
    /// RTDataArgs::nValue2. The library ignores the result.
    virtual std::int32_t Update(std::int32_t value1, std::int32_t value2) = 0;

protected:
    /// A tick object ends with Release, never through delete.
    virtual ~ISymbolTick() = default;
};

/// A symbol's K-line (bar) data of one frequency. The library ignores every result here but
/// FindIndex's.
class ISymbolInstantKData {
public:
    /// Gives back this reference.
    virtual void Release() = 0;
    /// Applies the two values of a real-time record of tick id 1. The library also calls it
    /// with (1, 0) on every object that CStockKey2::AddRefKData gets, before it keeps it.
    virtual std::int32_t UpdateRT(std::int32_t value1, std::int32_t value2) = 0;
    /// A change of the history: the arguments of CStockKey2::OnHistDataChangeNotify of the
    /// same names, passed through. The library also calls it with (0, 0, -1, -1, 0) on every
    /// object that AddRefKData gets, after UpdateRT.
    virtual std::int32_t UpdateHist(std::int32_t hist1, std::int32_t hist2, std::int32_t hist3,
                                    std::int32_t hist4, std::int32_t hist5) = 0;
    /// Minute data (CStockKey2::OnMinDataNotify).
    virtual std::int32_t OnMinData() = 0;
    /// The position that the service finds for `value`, which the library hands to the host
    /// as it is. The library always passes -1 as `from`.
    virtual std::int32_t FindIndex(std::int32_t value, std::int32_t from) = 0;
    /// The symbol's sunrise, the start of a new trading day (CStockKey2::OnSymbolSunriseNotify).
    virtual std::int32_t OnSunrise() = 0;

protected:
    /// A K-line object ends with Release, never through delete.
    virtual ~ISymbolInstantKData() = default;
};

/// Turns values into display text. Made by callers, passed in on every call that needs it;
/// the library keeps no pointer to one.
class IFormatHelper {
public:
    /// The text of the price `value`. The library passes 10 as `radix`, the attribute
    /// record's StockAttr::nDecimal as `decimals`, and the spread that FindSpread wrote.
    virtual CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                                std::int32_t spread) = 0;
    /// The text of the volume `value`. `format1` and `format2` are the host's, passed through
    /// unchanged by CStockKey2's volume text getters.
    virtual CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) = 0;
    /// Writes the spread for `price` of the symbol that `attr` describes into `*spread`, and
    /// gives a 32-bit value: the price text getters use only the spread, and
    /// CStockKey2::FindSpread gives the value to the host.
    virtual std::int32_t FindSpread(const StockAttr* attr, std::int32_t price,
                                    std::int32_t* spread) = 0;
    /// The price difference text for `value1` and `value2` of the symbol that `attr`
    /// describes, as CStockKey2::GetPriceDiffString passes them.
    virtual CString GetPriceDiffString(const StockAttr* attr, std::int32_t value1,
                                       std::int32_t value2) = 0;

protected:
    /// Callers own their helper; the library never deletes one.
    virtual ~IFormatHelper() = default;
};

} // namespace VUZorodir
