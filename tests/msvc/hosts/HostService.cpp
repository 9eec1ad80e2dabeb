/*
 * Answers as a small market data service and keeps account of how it is used. A key is found by
 * its symbol and hands out its quote and its subscribed tick series, each counted in the one set
 * of books that the service's constructor attaches. Attaching must come first, since the counters
 * write through that pointer. A wrong call is booked as a fault and the run goes on, so the host
 * can judge the totals at the end.
 */
#include "HostService.h"

#include <cstring>

namespace host {

namespace {

// Copies a text into a field of the attribute record, cut to fit, zero-padded.
void Fill(char* field, std::size_t width, const char* text) {
    std::memset(field, 0, width);
    const std::size_t length = std::strlen(text);
    // Cut to width - 1, so the last byte stays zero: a text of 8 in a field of 8 keeps 7. The
    // width must be at least 1.
    std::memcpy(field, text, length < width ? length : width - 1);
}

struct CListing {
    const char* symbol;
    const char* identifier;
    const char* text2;
    int decimals;
};

// A row's position is the symbolIndex of QuoteField, so moving rows changes the numbers each
// symbol gives.
const CListing kMarket[CService::kSymbols] = {
    {"2330", "2330.TW", "FOUNDRY A", 2},
    {"2317", "2317.TW", "ASSEMBLY B", 1},
    {"2454", "2454.TW", "DESIGN C", 2},
};

} // namespace

std::int32_t CQuote::Update(std::int32_t mode) {
    // No reference is out, so the caller is using a quote it has given back.
    if (m_counted.Refs() == 0)
        m_counted.Fault();
    ++m_updates;
    return mode == 1 ? 1 : 0;
}

std::int32_t CTick::Update(std::int32_t value1, std::int32_t value2) {
    if (m_counted.Refs() == 0)
        m_counted.Fault();
    ++m_updates;
    m_last1 = value1;
    m_last2 = value2;
    return 1;
}

bool CTick::Unsubscribe() {
    if (m_subscriptions == 0)
        return false;
    --m_subscriptions;
    return true;
}

void CKey::Attach(CBooks* books, const char* symbol, const char* identifier, const char* text2,
                  int decimals, int base) {
    m_counted.Attach(books);
    // Only the pointer is kept; the text must outlive the key, as kMarket does.
    m_symbol = symbol;
    // The symbol's position counted from one: a base of 2000 gives 2.
    m_attr.nAttr112 = static_cast<std::int16_t>(base / 1000);
    Fill(m_attr.szSymbolID, sizeof m_attr.szSymbolID, identifier);
    Fill(m_attr.szText2, sizeof m_attr.szText2, text2);
    m_attr.nAttr110 = 6;
    m_attr.nAttr111 = 1;
    m_attr.nDecimal = decimals;
    m_quote.Attach(books, base);
    for (int tickId = 0; tickId < kTickIds; ++tickId)
        m_ticks[tickId].Attach(books, tickId);
}

const VUZorodir::StockAttr* CKey::GetAttr(std::int32_t which) {
    if (which != 0 || m_counted.Refs() == 0)
        m_counted.Fault();
    return &m_attr;
}

std::int32_t CKey::AddTickRef(std::int32_t tickId) {
    if (tickId < 0 || tickId >= kTickIds)
        return 0;
    m_ticks[tickId].Subscribe();
    return 1;
}

std::int32_t CKey::RemoveTickRef(std::int32_t tickId) {
    // The range test comes first because it guards the index; Unsubscribe then takes the
    // subscription off as it answers.
    if (tickId < 0 || tickId >= kTickIds || !m_ticks[tickId].Unsubscribe()) {
        m_counted.Fault();
        return 0;
    }
    return 1;
}

std::int32_t CKey::IsMyID(const char* id) {
    return std::strcmp(id, m_symbol) == 0 || std::strcmp(id, m_attr.szSymbolID) == 0;
}

VUZorodir::ISymbolTick* CKey::GetTick(std::int32_t tickId) {
    if (tickId < 0 || tickId >= kTickIds || m_ticks[tickId].Subscriptions() == 0) {
        m_counted.Fault();
        return nullptr;
    }
    // This reference is counted apart from the subscription; Release gives back the one,
    // RemoveTickRef the other.
    return m_ticks[tickId].Take();
}

CService::CService() : m_books() {
    for (int i = 0; i < kSymbols; ++i)
        m_keys[i].Attach(&m_books, kMarket[i].symbol, kMarket[i].identifier, kMarket[i].text2,
                         kMarket[i].decimals, QuoteField(i, 0));
}

VUZorodir::IStockKey* CService::GetStockKey(const char* symbolId) {
    CKey* key = Find(symbolId);
    if (!key)
        return nullptr;
    ++m_books.keysGiven;
    return key->Take();
}

// Takes no reference, so a host can look at a key without changing the books.
CKey* CService::Find(const char* symbolId) {
    for (CKey& key : m_keys) {
        if (std::strcmp(key.Symbol(), symbolId) == 0)
            return &key;
    }
    return nullptr;
}

int CService::Subscriptions() {
    int taken = 0;
    for (CKey& key : m_keys) {
        for (int tickId = 0; tickId < CKey::kTickIds; ++tickId)
            taken += key.Tick(tickId).Subscriptions();
    }
    return taken;
}

} // namespace host
