// The objects that the in-memory service hands out: one per Get call, each holding one
// reference. They read and write their symbol's MemSymbol record. Internal to the service:
// not installed, never included by hosts.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "memservice/MemService.h"
#include "memservice/MemSymbol.h"
#include "memservice/internal/MemObject.h"
#include "service/Interfaces.h"

namespace zimem {

class CMemStockKey : public VUZorodir::IStockKey, public CMemObject {
public:
    CMemStockKey(CMemService& service, MemSymbol& symbol);
    void Release() override;
    const VUZorodir::StockAttr* GetAttr(std::int32_t which) override;
    std::int32_t RequestQuote() override;
    std::int32_t AddTickRef(std::int32_t tickId) override;
    std::int32_t RemoveTickRef(std::int32_t tickId) override;
    std::int32_t AddKDataRef(std::int32_t kind, std::int32_t freq) override;
    std::int32_t RemoveKDataRef(std::int32_t kind, std::int32_t freq) override;
    std::int32_t IsMyID(const char* id) override;
    VUZorodir::ISymbolQuote* GetQuote() override;
    VUZorodir::ISymbolTick* GetTick(std::int32_t tickId) override;
    VUZorodir::ISymbolInstantKData* GetKData(std::int32_t kind, std::int32_t freq) override;
    std::int32_t GetDBLotSize(VUZorodir::FREQ_TYPE freq) override;

    // This key's own AddTickRef (by tick id) and AddKDataRef (by frequency) not yet taken
    // back; the symbol's counts add up every key's. A subscription ends with its key, so
    // these are what a key still alive keeps of the service's series.
    const std::map<int, long>& TickRefs() const { return m_mapTickRefs; }
    const std::map<int, long>& KDataRefs() const { return m_mapKDataRefs; }
    // Of those, how many the service took without giving the series object (GetTick or
    // GetKData refused after them): never more than are still held.
    long BareRefs(bool kdata, int number) const;

private:
    static void Add(std::map<int, long>& own, std::map<int, long>& symbol, int number);
    void Remove(std::map<int, long>& own, std::map<int, long>& symbol, Op op, int number);

    // A refused GetTick or GetKData after an accepted reference. Noted without allocating, in a
    // few fixed slots: only the kit's messages read them.
    void NoteBare(bool kdata, int number);
    void ClampBare(bool kdata, int number, long held);

    std::map<int, long> m_mapTickRefs;
    std::map<int, long> m_mapKDataRefs;
    struct Bare {
        bool bKData;
        int nNumber;
        long nCount; // 0: a free slot
    };
    Bare m_aBare[4] = {};
    std::unique_ptr<VUZorodir::StockAttr> m_pOwnAttr; // see MemSymbol::bAttrPerKey
    static constexpr unsigned char kFreedByte = 0xdb; // what a released record holds
};

class CMemQuote : public VUZorodir::ISymbolQuote, public CMemObject {
public:
    // `key` made it: only compared, never called.
    CMemQuote(CMemService& service, MemSymbol& symbol, const void* key);
    void Release() override;
    std::int32_t Update(std::int32_t mode) override;
    std::int32_t GetField(std::int32_t fieldId) override;

private:
    const void* m_pKey;
};

class CMemTick : public VUZorodir::ISymbolTick, public CMemObject {
public:
    CMemTick(CMemService& service, MemSymbol& symbol, int tickId);
    void Release() override;
    std::int32_t GetTickSize() override;
    std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) override;
    std::int32_t Update(std::int32_t value1, std::int32_t value2) override;

private:
    MemTickSeries& m_series;
};

class CMemKData : public VUZorodir::ISymbolInstantKData, public CMemObject {
public:
    // `key` made it: only compared, never called.
    CMemKData(CMemService& service, MemSymbol& symbol, int freq, const void* key);
    void Release() override;
    std::int32_t UpdateRT(std::int32_t value1, std::int32_t value2) override;
    std::int32_t UpdateHist(std::int32_t hist1, std::int32_t hist2, std::int32_t hist3,
                            std::int32_t hist4, std::int32_t hist5) override;
    std::int32_t OnMinData() override;
    std::int32_t FindIndex(std::int32_t value, std::int32_t from) override;
    std::int32_t OnSunrise() override;

private:
    MemKDataSeries& m_series;
    int m_nFreq;
    const void* m_pKey;
};

template <typename T, typename... Args> T* CMemService::Make(Args&&... args) {
    std::unique_ptr<T> object(new T(*this, std::forward<Args>(args)...));
    T* raw = object.get();
    Keep(std::move(object));
    // Counted once the service holds it: running out of memory before then hands out nothing.
    Acquired();
    return raw;
}

} // namespace zimem
