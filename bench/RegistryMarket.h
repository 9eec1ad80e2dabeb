// CRegistryMarket: a service of many symbols, a pool manager that holds one use of the first
// `registered` of them, and (when asked for) the baseline's registry of the same symbols:
// a std::map from symbol text to a use count and the key and quote that the baseline took
// from the service itself, so that both sides make their calls on objects of their own.
//
// Owns the service, the pool and the baseline's references; the destructor gives the
// baseline's references back, empties the pool and checks that the service's ledger is
// balanced.
#pragma once

#include <map>
#include <string>

#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"

class CRegistryMarket {
public:
    struct BaseEntry {
        int nUses;
        VUZorodir::IStockKey* pKey;
        VUZorodir::ISymbolQuote* pQuote;
    };
    typedef std::map<std::string, BaseEntry> BaseMap;

    // `symbols` symbols named as SymbolText gives; the first `registered` of them with one
    // use in the pool, and in the baseline's registry when `withBaseline`.
    CRegistryMarket(int symbols, int registered, bool withBaseline);
    ~CRegistryMarket();

    CRegistryMarket(const CRegistryMarket&) = delete;
    CRegistryMarket& operator=(const CRegistryMarket&) = delete;

    // One market per set of arguments, built on first use and kept until ReleaseShared, so
    // that the large ones are built once for all the runs of a benchmark.
    static CRegistryMarket& Shared(int symbols, int registered, bool withBaseline);
    static void ReleaseShared();

    // The identifier of the symbol at `index`, and its second attribute text.
    static std::string SymbolText(int index);
    static std::string SecondText(int index);

    zimem::CMemService& Service() { return m_service; }
    CStockkeyPoolMgr2& Pool() { return m_pool; }
    BaseMap& Baseline() { return m_mapBaseline; }

private:
    zimem::CMemService m_service;
    CStockkeyPoolMgr2 m_pool;
    BaseMap m_mapBaseline;
};
