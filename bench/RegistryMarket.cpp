/*
 * Sets up the symbol markets that lookups run over: symbols go into the service, then into the
 * pool, and for a baseline market also into each registry of the tuple, with references taken from
 * the service directly. Sized and named markets sit in one function-local static map, built on
 * first request and handed out by reference until ReleaseShared clears it. Teardown has a fixed
 * order: the baseline's references go back first, then the registries and the pool are emptied,
 * and only then is the ledger checked.
 */
#include "bench/RegistryMarket.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/BenchCheck.h"

namespace {

const int kRegisteredPerMiss = 8;

typedef std::pair<std::string, int> MarketName;

std::map<MarketName, std::unique_ptr<CRegistryMarket>>& SharedMarkets() {
    static std::map<MarketName, std::unique_ptr<CRegistryMarket>> markets;
    return markets;
}

} // namespace

CRegistryMarket::CRegistryMarket(int registered, bool withBaseline) : m_nRegistered(registered) {
    m_service.PopulateMarket(registered, 1);
    // Integer division leaves the tail without a miss: 20 registered give 20 / 8 = 2 misses,
    // "0007M" and "0015M".
    for (int i = 0; i < registered / kRegisteredPerMiss; ++i) {
        m_vecMissTexts.push_back(MissText(i));
        m_service.AddSymbol(m_vecMissTexts.back(), "Name " + m_vecMissTexts.back(), 2);
    }
    m_pool.Init(&m_service);
    // The registries' keys are views into these strings, and a short string can hold its
    // characters inside the object, so growth during the loop below could leave earlier keys
    // dangling.
    m_vecTexts.reserve(static_cast<std::size_t>(registered));
    if (withBaseline)
        std::apply(
            [registered](auto&... books) {
                // Room for one more in the order, as the pool makes before it binds.
                ((books.map.reserve(static_cast<std::size_t>(registered)),
                  books.order.reserve(static_cast<std::size_t>(registered) + 1)),
                 ...);
            },
            m_tupRegistries);
    for (int i = 0; i < registered; ++i) {
        m_vecTexts.push_back(SymbolText(i));
        const std::string& id = m_vecTexts.back();
        zibench::Check(m_pool.AddPoolStockKey(id.c_str(), false, true), "registering a symbol");
        if (!withBaseline)
            continue;
        VUZorodir::IStockKey* key = m_service.GetStockKey(id.c_str());
        VUZorodir::ISymbolQuote* quote = key && key->RequestQuote() ? key->GetQuote() : nullptr;
        zibench::Check(quote != nullptr && quote->Update(1) != 0,
                       "binding the baseline's key and quote");
        // Each registry gets a copy with the same two pointers, so they are released through
        // Baseline() alone; releasing them once per map would give back too many.
        const BaseEntry entry{1, static_cast<std::uint32_t>(i), false, key, quote};
        std::apply(
            [&](auto&... books) {
                ((books.map.emplace(id, entry), books.order.push_back(id)), ...);
            },
            m_tupRegistries);
    }
    if (!withBaseline)
        return;
    std::vector<const std::string*> ordered;
    for (const std::string& text : m_vecTexts)
        ordered.push_back(&text);
    // Pointers are sorted so that the strings stay where the views expect them. Text order parts
    // from index order past four digits: "10000" comes before "1001".
    std::sort(ordered.begin(), ordered.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* text : ordered)
        m_vecOrdered.push_back(Baseline().at(*text).pKey);
}

CRegistryMarket::CRegistryMarket(const std::vector<std::string>& symbols)
    : m_nRegistered(static_cast<int>(symbols.size())) {
    m_pool.Init(&m_service);
    for (const std::string& symbol : symbols) {
        m_service.AddSymbol(symbol, "Name " + symbol, 2);
        zibench::Check(m_pool.AddPoolStockKey(symbol.c_str(), false, true), "registering a symbol");
    }
}

CRegistryMarket::~CRegistryMarket() {
    for (const auto& entry : Baseline()) {
        if (entry.second.pQuote)
            entry.second.pQuote->Release();
        if (entry.second.pKey)
            entry.second.pKey->Release();
    }
    std::apply([](auto&... books) { ((books.map.clear(), books.order.clear()), ...); },
               m_tupRegistries);
    m_pool.ClearPoolStockKey();
    zibench::CheckBalanced(m_service, "registry market");
}

CRegistryMarket& CRegistryMarket::Shared(int registered) {
    std::unique_ptr<CRegistryMarket>& market = SharedMarkets()[MarketName("", registered)];
    if (!market)
        market.reset(new CRegistryMarket(registered, true));
    return *market;
}

CRegistryMarket& CRegistryMarket::Shared(const std::string& name,
                                         const std::vector<std::string>& symbols) {
    // The key is just the name and the number of symbols; a different list of the same length
    // needs a name of its own, or the first market comes back.
    std::unique_ptr<CRegistryMarket>& market =
        SharedMarkets()[MarketName(name, static_cast<int>(symbols.size()))];
    if (!market)
        market.reset(new CRegistryMarket(symbols));
    return *market;
}

void CRegistryMarket::ReleaseShared() {
    SharedMarkets().clear();
}

std::string CRegistryMarket::SymbolText(int index) {
    char id[16];
    std::snprintf(id, sizeof id, "%04d", index);
    return id;
}

std::string CRegistryMarket::SecondText(int index) {
    return "Name " + SymbolText(index);
}

std::string CRegistryMarket::MissText(int index) {
    return SymbolText(index * kRegisteredPerMiss + kRegisteredPerMiss - 1) + "M";
}
