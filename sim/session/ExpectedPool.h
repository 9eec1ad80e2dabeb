// CExpectedPool: the simulator's own books of what the pool manager must hold, kept by symbol
// index: which symbols are registered with how many uses and whether kept, and which stock
// keys wait in the unused store, newest first, within its maximum. The simulator moves it in
// step with every pool call and compares it with what the pool and the service show, so a
// pool that counts, keeps, reclaims or reuses wrongly is caught while the market runs.
//
// Owns only those books. Add, Del, Reclaim, Renew and TakeLeft change them; the rest reads.
// Each call costs what the registered and stored symbols cost, however large the market.
#pragma once

#include <vector>

namespace zisim {

// How a request for a stock key is met.
enum class Supply {
    None,   // the symbol was registered: one more use, no stock key requested
    Reused, // taken back from the unused store
    Bound,  // a new stock key, bound with GetStockKey
};

class CExpectedPool {
public:
    // Symbols are numbered in the order of their texts, in which the registry walks them.
    CExpectedPool(int symbols, int maxUnused);

    Supply Add(int symbol, bool keep);
    void Del(int symbol);
    void Reclaim();
    // None for a symbol that is not registered (nothing is requested then).
    Supply Renew(int symbol);

    bool Registered(int symbol) const { return m_vecEntries[symbol].bRegistered; }
    int UseCount(int symbol) const { return m_vecEntries[symbol].nUseCount; }
    bool Keep(int symbol) const { return m_vecEntries[symbol].bKeep; }
    bool Stored(int symbol) const { return m_vecEntries[symbol].bStored; }
    int RegistrySize() const { return m_nRegistered; }
    int StoreSize() const { return m_nStored; }
    // Stock keys alive: registered ones and stored ones (a symbol is never in both).
    int Alive() const { return m_nRegistered + m_nStored; }
    // The unused store, newest first.
    std::vector<int> Store() const;
    // The registered symbols in registry order.
    std::vector<int> Registry() const;
    // The symbols that left the registry since the last call, oldest first; some may be
    // registered again.
    std::vector<int> TakeLeft();
    int MaxUnused() const { return m_nMaxUnused; }

private:
    struct Entry {
        bool bRegistered = false;
        bool bKeep = false;
        int nUseCount = 0;
        bool bStored = false;
        int nNewer = -1; // neighbours in the store
        int nOlder = -1;
        int nSlot = -1; // in m_vecRegistered
    };

    void Store(int symbol);
    void Unstore(int symbol);
    void Register(int symbol);
    void Unregister(int symbol);

    std::vector<Entry> m_vecEntries;
    std::vector<int> m_vecRegistered; // in no order
    std::vector<int> m_vecLeft;
    int m_nMaxUnused;
    int m_nRegistered;
    int m_nStored;
    int m_nNewest;
    int m_nOldest;
};

} // namespace zisim
