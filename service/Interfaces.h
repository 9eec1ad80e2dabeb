// The operations of the market data service that the library calls. The host hands in an
// IVUZorodir; every object the service gives out is one reference that its receiver gives
// back once, with that object's own Release. Truth results are 32-bit, nonzero for success.
#pragma once

#include <cstdint>

#include "platform/String.h"
#include "service/ServiceTypes.h"

namespace VUZorodir {

class IStockKey;
class ISymbolQuote;
class ISymbolTick;
class ISymbolInstantKData;

class IVUZorodir {
public:
    // A new IStockKey reference for the symbol, or null.
    virtual IStockKey* GetStockKey(const char* symbolId) = 0;

protected:
    virtual ~IVUZorodir() = default;
};

class IStockKey {
public:
    virtual void Release() = 0;
    // The key's attributes or null; owned by the service, to be read anew on every use.
    virtual const StockAttr* GetAttr(std::int32_t which) = 0;
    virtual std::int32_t RequestQuote() = 0;
    virtual std::int32_t AddTickRef(std::int32_t tickId) = 0;
    virtual std::int32_t RemoveTickRef(std::int32_t tickId) = 0;
    virtual std::int32_t AddKDataRef(std::int32_t kind, std::int32_t freq) = 0;
    virtual std::int32_t RemoveKDataRef(std::int32_t kind, std::int32_t freq) = 0;
    virtual std::int32_t IsMyID(const char* id) = 0;
    // Each of the next three gives a new reference, or null.
    virtual ISymbolQuote* GetQuote() = 0;
    virtual ISymbolTick* GetTick(std::int32_t tickId) = 0;
    virtual ISymbolInstantKData* GetKData(std::int32_t kind, std::int32_t freq) = 0;
    virtual std::int32_t GetDBLotSize(FREQ_TYPE freq) = 0;

protected:
    virtual ~IStockKey() = default;
};

class ISymbolQuote {
public:
    virtual void Release() = 0;
    virtual std::int32_t Update(std::int32_t mode) = 0;
    virtual std::int32_t GetField(std::int32_t fieldId) = 0;

protected:
    virtual ~ISymbolQuote() = default;
};

class ISymbolTick {
public:
    virtual void Release() = 0;
    virtual std::int32_t GetTickSize() = 0;
    virtual std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) = 0;
    virtual std::int32_t Update(std::int32_t value1, std::int32_t value2) = 0;

protected:
    virtual ~ISymbolTick() = default;
};

class ISymbolInstantKData {
public:
    virtual void Release() = 0;
    virtual std::int32_t UpdateRT(std::int32_t value1, std::int32_t value2) = 0;
    virtual std::int32_t UpdateHist(std::int32_t hist1, std::int32_t hist2, std::int32_t hist3,
                                    std::int32_t hist4, std::int32_t hist5) = 0;
    virtual std::int32_t OnMinData() = 0;
    virtual std::int32_t FindIndex(std::int32_t value, std::int32_t from) = 0;
    virtual std::int32_t OnSunrise() = 0;

protected:
    virtual ~ISymbolInstantKData() = default;
};

// Made by callers to turn values into display text.
class IFormatHelper {
public:
    virtual CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                                std::int32_t spread) = 0;
    virtual CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) = 0;
    virtual std::int32_t FindSpread(const StockAttr* attr, std::int32_t price,
                                    std::int32_t* spread) = 0;
    virtual CString GetPriceDiffString(const StockAttr* attr, std::int32_t value1,
                                       std::int32_t value2) = 0;

protected:
    virtual ~IFormatHelper() = default;
};

} // namespace VUZorodir
