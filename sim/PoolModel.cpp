/*
 * Models which stock keys a pool has registered and which unused ones it stores, as plain
 * bookkeeping by symbol index. Add registers a symbol or counts another use, Del and Reclaim move
 * symbols without users from the registry to the store, and the store drops its oldest symbols
 * beyond the maximum. A symbol is in the registry or in the store but not in both, because Add
 * takes it out of the store before registering it.
 */
#include "sim/PoolModel.h"

#include <utility>

namespace zisim {

CPoolModel::CPoolModel(int symbols, int maxUnused, std::vector<int> textOrder)
    : m_vecEntries(static_cast<std::size_t>(symbols)), m_vecTextOrder(std::move(textOrder)),
      m_nMaxUnused(maxUnused), m_nRegistered(0), m_nStored(0), m_nNewest(-1), m_nOldest(-1) {}

Supply CPoolModel::Add(int symbol, bool keep) {
    Entry& entry = m_vecEntries[symbol];
    if (entry.bRegistered) {
        // Only the Add that registers the symbol sets bKeep; a later one leaves it as it was.
        ++entry.nUseCount;
        return Supply::None;
    }
    Supply supply = Supply::Bound;
    if (entry.bStored) {
        Unstore(symbol);
        supply = Supply::Reused;
    }
    entry.bRegistered = true;
    entry.nUseCount = 1;
    entry.bKeep = keep;
    ++m_nRegistered;
    return supply;
}

void CPoolModel::Del(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    if (!entry.bRegistered)
        return;
    // A kept symbol stays registered when its count reaches 0, until Reclaim stores it.
    if (--entry.nUseCount > 0 || entry.bKeep)
        return;
    entry.bRegistered = false;
    --m_nRegistered;
    Store(symbol);
}

void CPoolModel::Reclaim() {
    // The order matters, since symbols stored later count as newer: with a maximum of 2,
    // reclaiming A, B and C drops A.
    for (int symbol : m_vecTextOrder) {
        Entry& entry = m_vecEntries[symbol];
        if (!entry.bRegistered || entry.nUseCount > 0)
            continue;
        entry.bRegistered = false;
        --m_nRegistered;
        Store(symbol);
    }
}

Supply CPoolModel::Renew(int symbol) {
    if (!m_vecEntries[symbol].bRegistered)
        return Supply::None;
    if (m_vecEntries[symbol].bStored) {
        Unstore(symbol);
        return Supply::Reused;
    }
    return Supply::Bound;
}

std::vector<int> CPoolModel::Store() const {
    std::vector<int> symbols;
    for (int symbol = m_nNewest; symbol >= 0; symbol = m_vecEntries[symbol].nOlder)
        symbols.push_back(symbol);
    return symbols;
}

std::vector<int> CPoolModel::Registry() const {
    std::vector<int> symbols;
    for (int symbol : m_vecTextOrder) {
        if (m_vecEntries[symbol].bRegistered)
            symbols.push_back(symbol);
    }
    return symbols;
}

// Links the symbol in at the newest end, then evicts from the oldest. With a maximum of 0 the
// symbol itself is dropped at once, so its next Add gives Bound.
void CPoolModel::Store(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    entry.bStored = true;
    entry.nNewer = -1;
    entry.nOlder = m_nNewest;
    if (m_nNewest >= 0)
        m_vecEntries[m_nNewest].nNewer = symbol;
    m_nNewest = symbol;
    if (m_nOldest < 0)
        m_nOldest = symbol;
    ++m_nStored;
    // The store compares its count with the maximum as unsigned numbers: negative is no limit.
    while (static_cast<unsigned int>(m_nStored) > static_cast<unsigned int>(m_nMaxUnused))
        Unstore(m_nOldest);
}

void CPoolModel::Unstore(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    if (entry.nNewer >= 0)
        m_vecEntries[entry.nNewer].nOlder = entry.nOlder;
    else
        m_nNewest = entry.nOlder;
    if (entry.nOlder >= 0)
        m_vecEntries[entry.nOlder].nNewer = entry.nNewer;
    else
        m_nOldest = entry.nNewer;
    entry.bStored = false;
    entry.nNewer = -1;
    entry.nOlder = -1;
    --m_nStored;
}

} // namespace zisim
