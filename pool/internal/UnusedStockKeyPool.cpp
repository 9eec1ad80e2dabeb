#include "pool/internal/UnusedStockKeyPool.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "pool/internal/FieldText.h"
#include "stockkey/StockKey2.h"

CUnusedStockKeyPool::CUnusedStockKeyPool(int maxSize)
    : m_nMaxSize(maxSize), m_pLastTaken(nullptr), m_nLastTakenAt(0), m_nCallsUnderWay(0) {}

CUnusedStockKeyPool::~CUnusedStockKeyPool() = default;

boost::shared_ptr<CStockKey2> CUnusedStockKeyPool::TakeStockKey(const CString& symbolId) {
    // Only the very last take can be put back; a take that finds nothing leaves none.
    m_pLastTaken = nullptr;
    for (auto entry = m_vecStockKey.begin(); entry != m_vecStockKey.end(); ++entry) {
        if (AttrFieldEquals((*entry)->GetAttr(), &VUZorodir::StockAttr::szSymbolID, symbolId)) {
            boost::shared_ptr<CStockKey2> taken = *entry;
            m_pLastTaken = taken.get();
            m_nLastTakenAt = static_cast<std::size_t>(entry - m_vecStockKey.begin());
            m_vecStockKey.erase(entry);
            return taken;
        }
    }
    return boost::shared_ptr<CStockKey2>();
}

void CUnusedStockKeyPool::PutBack(const boost::shared_ptr<CStockKey2>& stockKey) noexcept {
    if (!stockKey || stockKey.get() != m_pLastTaken || m_nLastTakenAt > m_vecStockKey.size())
        return;
    m_pLastTaken = nullptr;
    try {
        // The room it left is still there, so this does not allocate.
        m_vecStockKey.insert(m_vecStockKey.begin() + static_cast<std::ptrdiff_t>(m_nLastTakenAt),
                             stockKey);
    } catch (const std::bad_alloc&) {
    }
}

void CUnusedStockKeyPool::PutStockKey(const boost::shared_ptr<CStockKey2>& stockKey) noexcept {
    assert(stockKey);
    // Managers copied from one another share the store and their entries: each may give
    // the same stock key back.
    if (std::find(m_vecStockKey.begin(), m_vecStockKey.end(), stockKey) != m_vecStockKey.end())
        return;
    if (m_nMaxSize == 0)
        return;
    try {
        m_vecStockKey.insert(m_vecStockKey.begin(), stockKey);
    } catch (const std::bad_alloc&) {
        // Giving a stock key back must not fail: keeping it is only a saving.
        return;
    }
    Trim();
}

void CUnusedStockKeyPool::SetMaxSize(int maxSize) {
    m_nMaxSize = maxSize;
    Trim();
}

void CUnusedStockKeyPool::Clear() {
    // Released once the store is empty, so that what their release calls sees it so.
    std::vector<boost::shared_ptr<CStockKey2>> dropped;
    dropped.swap(m_vecStockKey);
}

void CUnusedStockKeyPool::Trim() {
    // Unsigned on purpose: a negative maximum is larger than any count.
    const unsigned int maxSize = static_cast<unsigned int>(m_nMaxSize);
    if (m_vecStockKey.size() <= maxSize)
        return;
    // Dropped newest first, each released once it has left the store: the tail is turned
    // round, so that taking from the back keeps that order without allocating.
    std::reverse(m_vecStockKey.begin() + maxSize, m_vecStockKey.end());
    while (m_vecStockKey.size() > maxSize) {
        boost::shared_ptr<CStockKey2> dropped = std::move(m_vecStockKey.back());
        m_vecStockKey.pop_back();
    }
    assert(m_nMaxSize < 0 || m_vecStockKey.size() <= maxSize);
}
