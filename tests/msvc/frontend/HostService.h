// The front end's market data service: a handful of symbols with fixed data, served through
// the interfaces the library calls. Every object is made with new and counts the references
// it hands out; the service holds one reference of its own to each object until Close(), so
// that a reference given back twice is caught (a fault) rather than freeing the object under
// its other holders. An object ends itself on its last Release, whoever gives it.
#pragma once

#include <cstdint>
#include <vector>

#include "HostConfig.h"

namespace host {

// The service's books over all its objects.
struct CLedger {
    int handed;         // references handed out
    int returned;       // references given back
    int faults;         // a reference given back twice, or a call on an object with none out
    int alive;          // objects made and not yet ended
    int binds;          // GetStockKey answers with a key
    int quoteRefreshes; // ISymbolQuote::Update calls
};

// Where the service calls back into the host (once per arming).
enum class CallPoint { kBind, kQuoteUpdate };

// The host's side of a call back: run from inside the service's call.
class IInsideCall {
public:
    virtual void OnInsideCall() = 0;

protected:
    ~IInsideCall() = default;
};

// One reference-counted service object.
class CCounted {
public:
    CCounted(const CCounted&) = delete;
    CCounted& operator=(const CCounted&) = delete;

    // The service's own hold goes; the object ends when nobody else holds it either.
    void Drop();
    int Outstanding() const { return m_out; }

protected:
    explicit CCounted(CLedger& ledger);
    virtual ~CCounted();

    // One more reference for the library.
    void HandOut();
    // One given back.
    void GiveBack();
    // A call that needs a reference held; a fault without one.
    void Used();

    CLedger& m_ledger;

private:
    int m_out;
    int m_holds;
};

struct CSymbolData;
class CService;

class CQuote : public VUZorodir::ISymbolQuote, public CCounted {
public:
    CQuote(CService& service, CSymbolData& symbol);
    CQuote* Take();

    void Release() override;
    std::int32_t Update(std::int32_t mode) override;
    std::int32_t GetField(std::int32_t fieldId) override;

private:
    CService& m_service;
    CSymbolData& m_symbol;
};

class CTicks : public VUZorodir::ISymbolTick, public CCounted {
public:
    CTicks(CLedger& ledger, CSymbolData& symbol, int tickId);
    CTicks* Take();

    void Release() override;
    std::int32_t GetTickSize() override;
    // selector1: the record, from 0, or from the end when negative (-1 the last);
    // selector2: 0 its price, 1 its volume.
    std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) override;
    std::int32_t Update(std::int32_t value1, std::int32_t value2) override;

private:
    CSymbolData& m_symbol;
    int m_tickId;
};

// K-line bars of one frequency: six, the first opening at 0, each `freq` time units after the
// one before.
class CBars : public VUZorodir::ISymbolInstantKData, public CCounted {
public:
    struct Bar {
        std::int32_t time; // minutes, hour * 100 + minute
        std::int32_t close;
        std::int32_t volume;
    };

    CBars(CLedger& ledger, int freq, std::int32_t close);
    CBars* Take();

    void Release() override;
    // A trade: its price (value1) closes the last bar, its volume (value2) adds to it.
    std::int32_t UpdateRT(std::int32_t value1, std::int32_t value2) override;
    std::int32_t UpdateHist(std::int32_t hist1, std::int32_t hist2, std::int32_t hist3,
                            std::int32_t hist4, std::int32_t hist5) override;
    std::int32_t OnMinData() override;
    // The first bar opening at `value` or later; -1 when none does.
    std::int32_t FindIndex(std::int32_t value, std::int32_t from) override;
    std::int32_t OnSunrise() override;

    // What the chart window reads, and what the service saw.
    int BarCount() const { return static_cast<int>(m_bars.size()); }
    const Bar& LastBar() const { return m_bars.back(); }
    int RealTimeUpdates() const { return m_rtUpdates; }
    int HistoryUpdates() const { return m_histUpdates; }
    int MinuteData() const { return m_minuteData; }
    int Sunrises() const { return m_sunrises; }
    std::int32_t LastHistFrom() const { return m_lastHistFrom; }

private:
    std::vector<Bar> m_bars;
    int m_rtUpdates;
    int m_histUpdates;
    int m_minuteData;
    int m_sunrises;
    std::int32_t m_lastHistFrom;
};

// One service key: the attributes as they were when it was bound, and the quote, tick series
// and K-line objects got through it, which it holds until it ends.
class CKey : public VUZorodir::IStockKey, public CCounted {
public:
    CKey(CService& service, CSymbolData& symbol);
    CKey* Take();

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

    // K-line references taken and not dropped.
    int KDataRefs() const;

private:
    ~CKey() override;

    static constexpr int kTickIds = 2;           // tick ids 1 (trades) and 2 (best bid)
    static constexpr int kFrequencies = 3;       // FREQ_MIN1, FREQ_MIN5, FREQ_DAY
    static int FrequencySlot(std::int32_t freq); // -1 for a frequency not served

    CService& m_service;
    CSymbolData& m_symbol;
    VUZorodir::StockAttr m_attr;
    CQuote* m_quote;
    CTicks* m_ticks[kTickIds];
    int m_tickRefs[kTickIds];
    CBars* m_bars[kFrequencies];
    int m_kdataRefs[kFrequencies];
};

class CService : public VUZorodir::IVUZorodir {
public:
    CService();
    ~CService() override;

    VUZorodir::IStockKey* GetStockKey(const char* symbolId) override;

    // A change at the exchange: the symbol's name and group from now on; keys bound before
    // keep what they had, as a renewal shows.
    void Relist(const char* symbol, const char* name, std::int16_t group);
    // The next call at `point` calls `host` back from inside it.
    void CallBackAt(CallPoint point, IInsideCall* host);
    // Called by the service's objects at each point.
    void Reached(CallPoint point);

    // GetStockKey answers with a key for `symbol`.
    int BindsOf(const char* symbol) const;
    // The last price and the volume traded of `symbol`.
    std::int32_t LastPrice(const char* symbol) const;
    // K-line references taken through all keys and not dropped.
    int KDataRefs() const;
    const CLedger& Ledger() const { return m_ledger; }
    // The books, for the service's objects to keep.
    CLedger& Books() { return m_ledger; }
    int Outstanding() const { return m_ledger.handed - m_ledger.returned; }
    // Gives up the service's holds: every object nobody else holds ends.
    void Close();

    CService(const CService&) = delete;
    CService& operator=(const CService&) = delete;

private:
    CSymbolData* Find(const char* symbol) const;

    CLedger m_ledger;
    std::vector<CSymbolData*> m_symbols;
    std::vector<CKey*> m_keys; // every key made, held until Close
    CallPoint m_callPoint;
    IInsideCall* m_callBack;
    bool m_closed;
};

} // namespace host
