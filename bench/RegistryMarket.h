// CRegistryMarket: a service of many symbols, a pool manager that holds one use of each
// registered one, and (when asked for) the baseline's registry of the same symbols. The
// service also knows symbols that nobody registered, one after every eighth registered
// symbol ("0007M" after "0007"), so that misses fall all over the key space.
//
// The baseline's registry is a hash map from symbol text to a use count and the key and quote
// that the baseline took from the service itself, so that both sides make their calls on
// objects of their own. It is the lean form of a lookup by symbol: no order is needed, so one
// hash and one compare find an entry, where an ordered map walks log n nodes.
//
// Owns the service, the pool, the symbol texts the baseline's map points into, and the
// baseline's references; the destructor gives the baseline's references back, empties the
// pool and checks that the service's ledger is balanced.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"

class CRegistryMarket {
public:
    struct BaseEntry {
        int nUses;
        VUZorodir::IStockKey* pKey;
        VUZorodir::ISymbolQuote* pQuote;
    };
    // Keyed by views of texts that the market keeps for its whole life.
    typedef std::unordered_map<std::string_view, BaseEntry> BaseMap;

    // `registered` symbols named as SymbolText gives, each with one use in the pool (and in
    // the baseline's registry when `withBaseline`), and `registered / 8` unregistered ones
    // named as MissText gives.
    CRegistryMarket(int registered, bool withBaseline);
    // Exactly `symbols`, each with a second text "Name <symbol>" and one use in the pool; no
    // baseline and no unregistered symbols.
    explicit CRegistryMarket(const std::vector<std::string>& symbols);
    ~CRegistryMarket();

    CRegistryMarket(const CRegistryMarket&) = delete;
    CRegistryMarket& operator=(const CRegistryMarket&) = delete;

    // One market with a baseline per size, built on first use and kept until ReleaseShared,
    // so that the large ones are built once for all the runs of every benchmark.
    static CRegistryMarket& Shared(int registered);
    // The same for a market of exactly `symbols`, kept under `name`.
    static CRegistryMarket& Shared(const std::string& name,
                                   const std::vector<std::string>& symbols);
    static void ReleaseShared();

    // The identifier of the registered symbol at `index`, its second attribute text, and
    // the identifier of the unregistered symbol at `index`.
    static std::string SymbolText(int index);
    static std::string SecondText(int index);
    static std::string MissText(int index);

    int Registered() const { return m_nRegistered; }
    int Misses() const { return static_cast<int>(m_vecMissTexts.size()); }
    const std::string& MissTextAt(int index) const { return m_vecMissTexts[index]; }
    zimem::CMemService& Service() { return m_service; }
    CStockkeyPoolMgr2& Pool() { return m_pool; }
    BaseMap& Baseline() { return m_mapBaseline; }
    // The baseline's keys in symbol order, for a search that answers as the pool does.
    const std::vector<VUZorodir::IStockKey*>& OrderedKeys() const { return m_vecOrdered; }

private:
    int m_nRegistered;
    std::vector<std::string> m_vecTexts; // never grows once filled: the map points into it
    std::vector<std::string> m_vecMissTexts;
    zimem::CMemService m_service;
    CStockkeyPoolMgr2 m_pool;
    BaseMap m_mapBaseline;
    std::vector<VUZorodir::IStockKey*> m_vecOrdered;
};
