/*
 * Tracks which symbols are registered, how often they are in use, and a bounded list of unused
 * ones, to tell whether a request binds anew or is served from the store. Add registers a symbol,
 * taking it out of the store if it is there; Del and Reclaim move unused symbols into the store,
 * which may push out the oldest. TakeLeft hands over the symbols unregistered since its last call.
 */
#include "sim/session/ExpectedPool.h"

#include <algorithm>

namespace zisim {

// Symbols index the entries directly, so they must lie between 0 and symbols - 1.
CExpectedPool::CExpectedPool(int symbols, int maxUnused)
    : m_vecEntries(static_cast<std::size_t>(symbols)), m_nMaxUnused(maxUnused), m_nRegistered(0),
      m_nStored(0), m_nNewest(-1), m_nOldest(-1) {}

Supply CExpectedPool::Add(int symbol, bool keep) {
    Entry& entry = m_vecEntries[symbol];
    if (entry.bRegistered) {
        // The keep flag of a repeated request is ignored; the one given at registration stands.
        ++entry.nUseCount;
        return Supply::None;
    }
    Supply supply = Supply::Bound;
    if (entry.bStored) {
        Unstore(symbol);
        supply = Supply::Reused;
    }
    Register(symbol);
    entry.nUseCount = 1;
    entry.bKeep = keep;
    return supply;
}

void CExpectedPool::Del(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    if (!entry.bRegistered)
        return;
    // A kept symbol stays registered at count 0 until Reclaim moves it out.
    if (--entry.nUseCount > 0 || entry.bKeep)
        return;
    Unregister(symbol);
    Store(symbol);
}

void CExpectedPool::Reclaim() {
    // Walks a sorted copy, because Unregister reorders the live list. The order also decides what
    // survives: with maximum 2, unused symbols 3, 7 and 9 leave 9 and 7 stored.
    for (int symbol : Registry()) {
        if (m_vecEntries[symbol].nUseCount > 0)
            continue;
        Unregister(symbol);
        Store(symbol);
    }
}

Supply CExpectedPool::Renew(int symbol) {
    if (!m_vecEntries[symbol].bRegistered)
        return Supply::None;
    if (m_vecEntries[symbol].bStored) {
        Unstore(symbol);
        return Supply::Reused;
    }
    return Supply::Bound;
}

std::vector<int> CExpectedPool::Store() const {
    std::vector<int> symbols;
    for (int symbol = m_nNewest; symbol >= 0; symbol = m_vecEntries[symbol].nOlder)
        symbols.push_back(symbol);
    return symbols;
}

std::vector<int> CExpectedPool::Registry() const {
    std::vector<int> symbols = m_vecRegistered;
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

std::vector<int> CExpectedPool::TakeLeft() {
    std::vector<int> left;
    left.swap(m_vecLeft);
    return left;
}

void CExpectedPool::Register(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    entry.bRegistered = true;
    entry.nSlot = m_nRegistered++;
    m_vecRegistered.push_back(symbol);
}

void CExpectedPool::Unregister(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    const int last = m_vecRegistered.back();
    // The last symbol fills the freed slot, so removal needs no shifting.
    m_vecRegistered[entry.nSlot] = last;
    m_vecEntries[last].nSlot = entry.nSlot;
    m_vecRegistered.pop_back();
    entry.bRegistered = false;
    // Must follow the slot update above, which writes to this same entry when the symbol is itself
    // the last.
    entry.nSlot = -1;
    --m_nRegistered;
    m_vecLeft.push_back(symbol);
}

// The symbol must not be in the list already, or its links would be overwritten. With maximum 0 it
// is dropped again at once, so the next Add binds.
void CExpectedPool::Store(int symbol) {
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

void CExpectedPool::Unstore(int symbol) {
    Entry& entry = m_vecEntries[symbol];
    // A missing neighbour means the symbol is an end of the list, so that end moves instead;
    // removing the only symbol sets both ends to -1.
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
