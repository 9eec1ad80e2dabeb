// CPoolInspector: reads a pool manager's books for tests: the registry's symbols with their
// use counts, keep flags and stock keys, the unused store newest first, and the quote lists.
// It only reads, but for SetUseCount, which reaches counts no test could take the time to
// reach by calls. It reads the manager's books (CPoolBooks) through the registry's and the
// store's own calls.
#pragma once

#include <cassert>
#include <map>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "pool/StockkeyPoolMgr2.h"
#include "pool/internal/PoolBooks.h"
#include "pool/internal/StockKeyProxy.h"
#include "stockkey/StockKey2.h"

struct PoolEntryView {
    std::string strSymbol;
    int nUseCount;
    bool bKeep;
    CStockKey2* pStockKey;
};

class CPoolInspector {
public:
    explicit CPoolInspector(const CStockkeyPoolMgr2& pool) : m_pool(pool) {}

    std::vector<PoolEntryView> Entries() const {
        std::vector<PoolEntryView> entries;
        Books().registry.Walk([&entries](const CStockKeyProxy& entry) {
            entries.push_back({entry.GetSymbol().GetString(), entry.m_nUseCount, entry.m_bKeep,
                               entry.GetStockKey()});
            return false;
        });
        return entries;
    }
    std::vector<std::string> Symbols() const {
        std::vector<std::string> symbols;
        for (const PoolEntryView& entry : Entries())
            symbols.push_back(entry.strSymbol);
        return symbols;
    }
    // The use count of the entry registered under exactly `symbol`; -999 when none.
    int UseCountOf(const std::string& symbol) const {
        const CStockKeyProxy* entry = EntryOf(m_pool, symbol);
        return entry ? entry->m_nUseCount : -999;
    }
    bool KeepOf(const std::string& symbol) const {
        const CStockKeyProxy* entry = EntryOf(m_pool, symbol);
        return entry && entry->m_bKeep;
    }
    // The unused store, newest first.
    std::vector<CStockKey2*> Unused() const {
        std::vector<CStockKey2*> keys;
        for (const auto& stockKey : Books().spUnusedPool->GetStockKeys())
            keys.push_back(stockKey.get());
        return keys;
    }
    // The full identifiers of the unused store's stock keys, newest first.
    std::vector<std::string> UnusedIds() const {
        std::vector<std::string> ids;
        for (const auto& stockKey : Books().spUnusedPool->GetStockKeys())
            ids.push_back(stockKey->GetAttrFieldString(1, 8, -1).GetString());
        return ids;
    }
    // The registry's stock keys in symbol order, then the unused store's, newest first, as
    // weak references: they keep no stock key alive, only its block (the pool makes each in
    // one block with its count), so no later stock key can take the address of one they name.
    std::vector<boost::weak_ptr<CStockKey2>> StockKeyRefs() const {
        std::vector<boost::weak_ptr<CStockKey2>> refs;
        Books().registry.Walk([&refs](const CStockKeyProxy& entry) {
            refs.push_back(entry.GetStockKeyPtr());
            return false;
        });
        for (const auto& stockKey : Books().spUnusedPool->GetStockKeys())
            refs.push_back(stockKey);
        return refs;
    }
    std::map<unsigned long, std::string> QuoteLists() const {
        std::map<unsigned long, std::string> lists;
        for (const auto& list : Books().mapQuoteList)
            lists[list.first] = list.second.GetString();
        return lists;
    }
    bool SharesEntriesWith(const CStockkeyPoolMgr2& other, const std::string& symbol) const {
        const CStockKeyProxy* mine = EntryOf(m_pool, symbol);
        return mine && mine == EntryOf(other, symbol);
    }
    bool SharesStoreWith(const CStockkeyPoolMgr2& other) const {
        return Books().spUnusedPool == CPoolBooks::Of(other).spUnusedPool;
    }
    VUZorodir::IVUZorodir* Service() const { return Books().pService; }
    // Whether the registry holds its invariant: the index holds exactly the entries of the
    // order, each under its own text and at its own place, the sorted ones in symbol order.
    bool IndexAgrees() const { return Books().registry.Agrees(); }
    // Sets the use count of the entry registered under exactly `symbol` (which must exist).
    void SetUseCount(const std::string& symbol, int count) const {
        const CStockKeyProxy* entry = EntryOf(m_pool, symbol);
        assert(entry);
        const_cast<CStockKeyProxy*>(entry)->m_nUseCount = count;
    }

private:
    const CPoolBooks& Books() const { return CPoolBooks::Of(m_pool); }
    static const CStockKeyProxy* EntryOf(const CStockkeyPoolMgr2& pool, const std::string& symbol) {
        return CPoolBooks::Of(pool).registry.Find(CString(symbol.c_str()));
    }

    const CStockkeyPoolMgr2& m_pool;
};
