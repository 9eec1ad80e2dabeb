// The host's market data service, built by the host's compiler from service/Interfaces.h:
// three symbols whose keys, quotes and tick series live as long as the service. Every object
// counts the references it handed out and took back, so that a host can tell at its end that
// the library gave back each one exactly once (Outstanding() and Faults() both 0).
#pragma once

#include "HostString.h"

#include "service/Interfaces.h"

namespace host {

// The service's books, shared by all its objects.
struct CBooks {
    int outstanding; // references handed out, not yet given back
    int faults;      // a reference given back twice, or a call the library should not make
    int keysGiven;   // GetStockKey answers with a key
};

// One object's references.
class CCounted {
public:
    CCounted() : m_books(nullptr), m_refs(0) {}
    void Attach(CBooks* books) { m_books = books; }
    void Take() {
        ++m_refs;
        ++m_books->outstanding;
    }
    void GiveBack() {
        if (m_refs == 0) {
            ++m_books->faults;
            return;
        }
        --m_refs;
        --m_books->outstanding;
    }
    int Refs() const { return m_refs; }
    void Fault() { ++m_books->faults; }

private:
    CBooks* m_books;
    int m_refs;
};

class CQuote : public VUZorodir::ISymbolQuote {
public:
    CQuote() : m_base(0), m_updates(0) {}
    void Attach(CBooks* books, int base) {
        m_counted.Attach(books);
        m_base = base;
    }
    CQuote* Take() {
        m_counted.Take();
        return this;
    }

    void Release() override { m_counted.GiveBack(); }
    std::int32_t Update(std::int32_t mode) override;
    std::int32_t GetField(std::int32_t fieldId) override { return m_base + fieldId; }

    int Updates() const { return m_updates; }
    int Refs() const { return m_counted.Refs(); }

private:
    CCounted m_counted;
    int m_base;
    int m_updates;
};

class CTick : public VUZorodir::ISymbolTick {
public:
    CTick() : m_tickId(0), m_subscriptions(0), m_updates(0), m_last1(0), m_last2(0) {}
    void Attach(CBooks* books, int tickId) {
        m_counted.Attach(books);
        m_tickId = tickId;
    }
    CTick* Take() {
        m_counted.Take();
        return this;
    }

    void Release() override { m_counted.GiveBack(); }
    std::int32_t GetTickSize() override { return 10 + m_tickId; }
    std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) override {
        return Field(m_tickId, selector1, selector2);
    }
    std::int32_t Update(std::int32_t value1, std::int32_t value2) override;

    // What GetField gives, for the host to check the library's answer against.
    static int Field(int tickId, int selector1, int selector2) {
        return tickId * 1000 + selector1 * 10 + selector2;
    }

    // The key's AddTickRef and RemoveTickRef of this tick id; false for one too many.
    void Subscribe() { ++m_subscriptions; }
    bool Unsubscribe();

    int Subscriptions() const { return m_subscriptions; }
    int Updates() const { return m_updates; }
    int Last1() const { return m_last1; }
    int Last2() const { return m_last2; }

private:
    CCounted m_counted;
    int m_tickId;
    int m_subscriptions;
    int m_updates;
    int m_last1;
    int m_last2;
};

class CKey : public VUZorodir::IStockKey {
public:
    static constexpr int kTickIds = 4; // tick ids 0 to 3

    CKey() {}
    void Attach(CBooks* books, const char* symbol, const char* identifier, const char* text2,
                int decimals, int base);
    CKey* Take() {
        m_counted.Take();
        return this;
    }

    void Release() override { m_counted.GiveBack(); }
    const VUZorodir::StockAttr* GetAttr(std::int32_t which) override;
    std::int32_t RequestQuote() override { return 1; }
    std::int32_t AddTickRef(std::int32_t tickId) override;
    std::int32_t RemoveTickRef(std::int32_t tickId) override;
    std::int32_t AddKDataRef(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t RemoveKDataRef(std::int32_t, std::int32_t) override { return 0; }
    std::int32_t IsMyID(const char* id) override;
    VUZorodir::ISymbolQuote* GetQuote() override { return m_quote.Take(); }
    VUZorodir::ISymbolTick* GetTick(std::int32_t tickId) override;
    VUZorodir::ISymbolInstantKData* GetKData(std::int32_t, std::int32_t) override {
        return nullptr;
    }
    std::int32_t GetDBLotSize(VUZorodir::FREQ_TYPE freq) override { return 1000 + freq; }

    const char* Symbol() const { return m_symbol; }
    CQuote& Quote() { return m_quote; }
    CTick& Tick(int tickId) { return m_ticks[tickId]; }
    int Refs() const { return m_counted.Refs(); }

private:
    CCounted m_counted;
    const char* m_symbol = "";
    VUZorodir::StockAttr m_attr = {};
    CQuote m_quote;
    CTick m_ticks[kTickIds];
};

class CService : public VUZorodir::IVUZorodir {
public:
    static constexpr int kSymbols = 3;

    CService();
    ~CService() override {}

    VUZorodir::IStockKey* GetStockKey(const char* symbolId) override;

    // The key of a symbol of this market, or null.
    CKey* Find(const char* symbolId);
    // What quote field `fieldId` of a symbol gives.
    static int QuoteField(int symbolIndex, int fieldId) {
        return 1000 * (symbolIndex + 1) + fieldId;
    }

    const CBooks& Books() const { return m_books; }
    // Tick subscriptions still taken, over every key.
    int Subscriptions();

private:
    CBooks m_books;
    CKey m_keys[kSymbols];
};

} // namespace host
