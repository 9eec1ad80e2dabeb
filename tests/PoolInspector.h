// CPoolInspector: reads a pool manager's books for tests: the registry's symbols with their
// use counts, keep flags and stock keys, the unused store newest first, and the quote lists.
// It only reads, but for SetUseCount, which reaches counts no test could take the time to
// reach by calls; the manager names it a friend. It reads the registry's settled and fresh
// entries as one map in symbol order, and never settles them itself.
#pragma once

#include <cassert>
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
        for (const auto& entry : Registry(m_pool))
            entries.push_back({entry.first.GetString(), entry.second->m_nUseCount,
                               entry.second->m_bKeep, entry.second->GetStockKey()});
        return entries;
    }
    std::vector<std::string> Symbols() const {
        std::vector<std::string> symbols;
        for (const auto& entry : Registry(m_pool))
            symbols.push_back(entry.first.GetString());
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
        for (const auto& entry : Registry(m_pool))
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
        const CStockKeyProxy* mine = EntryOf(m_pool, symbol);
        return mine && mine == EntryOf(other, symbol);
    }
    bool SharesStoreWith(const CStockkeyPoolMgr2& other) const {
        return m_pool.m_spUnusedPool == other.m_spUnusedPool;
    }
    VUZorodir::IVUZorodir* Service() const { return m_pool.m_pService; }
    // Whether the registry's index by symbol text holds exactly the entries of its settled
    // and fresh maps, each found under its own text, with no symbol in two maps, at most the
    // fresh entries' bound apart and one in each fresh map, and the spare entry, if any,
    // holding no stock key and a text that lives inside its node.
    bool IndexAgrees() const {
        const CPoolRegistry& registry = m_pool.m_registry;
        const std::size_t count = registry.m_mapSettled.size() + registry.m_nFresh;
        if (registry.m_index.Size() != count || Registry(m_pool).size() != count ||
            registry.m_nFresh > CPoolRegistry::kFreshMost)
            return false;
        for (std::size_t i = 0; i < CPoolRegistry::kFreshMost; ++i) {
            if (registry.m_aFresh[i].size() != (i < registry.m_nFresh ? 1u : 0u))
                return false;
        }
        for (const auto* entries : Parts(m_pool)) {
            for (const auto& entry : *entries) {
                const auto* found = registry.m_index.Find(entry.first);
                if (!found || &**found != &entry)
                    return false;
            }
        }
        const auto& spare = registry.m_spareNode;
        return spare.empty() || ((!spare.mapped() || !spare.mapped()->GetStockKey()) &&
                                 spare.key().GetLength() <= CString::kInPlaceLength);
    }
    // The number of entries not yet settled into symbol order.
    std::size_t FreshCount() const { return m_pool.m_registry.m_nFresh; }
    // Sets the use count of the entry registered under exactly `symbol` (which must exist).
    void SetUseCount(const std::string& symbol, int count) const {
        const CStockKeyProxy* entry = EntryOf(m_pool, symbol);
        assert(entry);
        const_cast<CStockKeyProxy*>(entry)->m_nUseCount = count;
    }

private:
    // All of the registry's maps as one, in symbol order.
    static CPoolRegistry::Map Registry(const CStockkeyPoolMgr2& pool) {
        CPoolRegistry::Map all;
        for (const auto* entries : Parts(pool))
            all.insert(entries->begin(), entries->end());
        return all;
    }
    // The settled map, then every fresh one.
    static std::vector<const CPoolRegistry::Map*> Parts(const CStockkeyPoolMgr2& pool) {
        std::vector<const CPoolRegistry::Map*> parts{&pool.m_registry.m_mapSettled};
        for (const auto& fresh : pool.m_registry.m_aFresh)
            parts.push_back(&fresh);
        return parts;
    }
    static const CStockKeyProxy* EntryOf(const CStockkeyPoolMgr2& pool, const std::string& symbol) {
        const CString text(symbol.c_str());
        for (const auto* entries : Parts(pool)) {
            auto found = entries->find(text);
            if (found != entries->end())
                return found->second.get();
        }
        return nullptr;
    }

    const CStockkeyPoolMgr2& m_pool;
};
