// CPoolInspector: reads a pool manager's books for tests: the registry's symbols with their
// use counts, keep flags and stock keys, the unused store newest first, and the quote lists.
// It only reads, but for SetUseCount, which reaches counts no test could take the time to
// reach by calls; the manager names it a friend.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "pool/StockKeyProxy.h"
#include "pool/StockkeyPoolMgr2.h"
#include "pool/UnusedStockKeyPool.h"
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
        for (const auto& entry : m_pool.m_mapPool)
            entries.push_back({entry.first.GetString(), entry.second->m_nUseCount,
                               entry.second->m_bKeep, entry.second->GetStockKey()});
        return entries;
    }
    std::vector<std::string> Symbols() const {
        std::vector<std::string> symbols;
        for (const auto& entry : m_pool.m_mapPool)
            symbols.push_back(entry.first.GetString());
        return symbols;
    }
    // The use count of the entry registered under exactly `symbol`; -999 when none.
    int UseCountOf(const std::string& symbol) const {
        auto found = m_pool.m_mapPool.find(CString(symbol.c_str()));
        return found == m_pool.m_mapPool.end() ? -999 : found->second->m_nUseCount;
    }
    bool KeepOf(const std::string& symbol) const {
        auto found = m_pool.m_mapPool.find(CString(symbol.c_str()));
        return found != m_pool.m_mapPool.end() && found->second->m_bKeep;
    }
    // The unused store, newest first.
    std::vector<CStockKey2*> Unused() const {
        std::vector<CStockKey2*> keys;
        for (const auto& stockKey : m_pool.m_spUnusedPool->GetStockKeys())
            keys.push_back(stockKey.get());
        return keys;
    }
    // The full identifiers of the unused store's stock keys, newest first.
    std::vector<std::string> UnusedIds() const {
        std::vector<std::string> ids;
        for (const auto& stockKey : m_pool.m_spUnusedPool->GetStockKeys())
            ids.push_back(stockKey->GetAttrFieldString(1, 8, -1).GetString());
        return ids;
    }
    // The registry's stock keys in symbol order, then the unused store's, newest first, as
    // weak references: they keep no stock key alive, only its block (the pool makes each in
    // one block with its count), so no later stock key can take the address of one they name.
    std::vector<boost::weak_ptr<CStockKey2>> StockKeyRefs() const {
        std::vector<boost::weak_ptr<CStockKey2>> refs;
        for (const auto& entry : m_pool.m_mapPool)
            refs.push_back(entry.second->GetStockKeyPtr());
        for (const auto& stockKey : m_pool.m_spUnusedPool->GetStockKeys())
            refs.push_back(stockKey);
        return refs;
    }
    std::map<unsigned long, std::string> QuoteLists() const {
        std::map<unsigned long, std::string> lists;
        for (const auto& list : m_pool.m_mapQuoteList)
            lists[list.first] = list.second.GetString();
        return lists;
    }
    bool SharesEntriesWith(const CStockkeyPoolMgr2& other, const std::string& symbol) const {
        auto mine = m_pool.m_mapPool.find(CString(symbol.c_str()));
        auto theirs = other.m_mapPool.find(CString(symbol.c_str()));
        return mine != m_pool.m_mapPool.end() && theirs != other.m_mapPool.end() &&
               mine->second == theirs->second;
    }
    bool SharesStoreWith(const CStockkeyPoolMgr2& other) const {
        return m_pool.m_spUnusedPool == other.m_spUnusedPool;
    }
    VUZorodir::IVUZorodir* Service() const { return m_pool.m_pService; }
    // Whether the registry's index by symbol text holds exactly the registry's entries, each
    // found under its own text.
    bool IndexAgrees() const {
        if (m_pool.m_mapPoolIndex.Size() != m_pool.m_mapPool.size())
            return false;
        for (const auto& entry : m_pool.m_mapPool) {
            const auto* found = m_pool.m_mapPoolIndex.Find(entry.first);
            if (!found || &**found != &entry)
                return false;
        }
        return true;
    }
    // Sets the use count of the entry registered under exactly `symbol` (which must exist).
    void SetUseCount(const std::string& symbol, int count) const {
        m_pool.m_mapPool.at(CString(symbol.c_str()))->m_nUseCount = count;
    }

private:
    const CStockkeyPoolMgr2& m_pool;
};
