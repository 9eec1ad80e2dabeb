#include "bench/RegistryMarket.h"

#include <cstdio>
#include <memory>
#include <tuple>

#include "bench/BenchCheck.h"

namespace {

typedef std::tuple<int, int, bool> MarketArgs;

std::map<MarketArgs, std::unique_ptr<CRegistryMarket>>& SharedMarkets() {
    static std::map<MarketArgs, std::unique_ptr<CRegistryMarket>> markets;
    return markets;
}

} // namespace

CRegistryMarket::CRegistryMarket(int symbols, int registered, bool withBaseline) {
    m_service.PopulateMarket(symbols, 1);
    m_pool.Init(&m_service);
    for (int i = 0; i < registered; ++i) {
        const std::string id = SymbolText(i);
        zibench::Check(m_pool.AddPoolStockKey(id.c_str(), false, true), "registering a symbol");
        if (!withBaseline)
            continue;
        VUZorodir::IStockKey* key = m_service.GetStockKey(id.c_str());
        VUZorodir::ISymbolQuote* quote = key && key->RequestQuote() ? key->GetQuote() : nullptr;
        zibench::Check(quote != nullptr, "binding the baseline's key and quote");
        m_mapBaseline[id] = BaseEntry{1, key, quote};
    }
}

CRegistryMarket::~CRegistryMarket() {
    for (const auto& entry : m_mapBaseline) {
        if (entry.second.pQuote)
            entry.second.pQuote->Release();
        if (entry.second.pKey)
            entry.second.pKey->Release();
    }
    m_mapBaseline.clear();
    m_pool.ClearPoolStockKey();
    zibench::CheckBalanced(m_service, "registry market");
}

CRegistryMarket& CRegistryMarket::Shared(int symbols, int registered, bool withBaseline) {
    std::unique_ptr<CRegistryMarket>& market =
        SharedMarkets()[MarketArgs(symbols, registered, withBaseline)];
    if (!market)
        market.reset(new CRegistryMarket(symbols, registered, withBaseline));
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
