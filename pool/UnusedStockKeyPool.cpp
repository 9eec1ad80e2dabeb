/*
 * Keeps spare stock keys in one sequence, newest at the front: storing inserts there, taking
 * searches from there and removes the first match, and trimming cuts the tail, so the oldest go
 * first.
 */
#include "pool/UnusedStockKeyPool.h"

#include <cassert>

#include "stockkey/StockKey2.h"

CUnusedStockKeyPool::CUnusedStockKeyPool(int maxSize) : m_nMaxSize(maxSize) {}

CUnusedStockKeyPool::~CUnusedStockKeyPool() = default;

boost::shared_ptr<CStockKey2> CUnusedStockKeyPool::TakeStockKey(const CString& symbolId) {
    for (auto entry = m_vecStockKey.begin(); entry != m_vecStockKey.end(); ++entry) {
        if ((*entry)->GetAttrFieldString(1, 8, -1).Compare(symbolId) == 0) {
            // Copied before the erase, which destroys the stored pointer and could otherwise
            // release the last share of the stock key.
            boost::shared_ptr<CStockKey2> taken = *entry;
            m_vecStockKey.erase(entry);
            return taken;
        }
    }
    return boost::shared_ptr<CStockKey2>();
}

void CUnusedStockKeyPool::PutStockKey(boost::shared_ptr<CStockKey2> stockKey) {
    assert(stockKey);
    // With a maximum of 2 and B, A stored, putting C gives C, B, A, and Trim then drops A.
    m_vecStockKey.insert(m_vecStockKey.begin(), stockKey);
    Trim();
}

void CUnusedStockKeyPool::SetMaxSize(int maxSize) {
    m_nMaxSize = maxSize;
    Trim();
}

void CUnusedStockKeyPool::Clear() {
    m_vecStockKey.clear();
}

void CUnusedStockKeyPool::Trim() {
    // Unsigned on purpose: a negative maximum is larger than any count.
    const unsigned int maxSize = static_cast<unsigned int>(m_nMaxSize);
    if (m_vecStockKey.size() > maxSize)
        m_vecStockKey.resize(maxSize);
    assert(m_nMaxSize < 0 || m_vecStockKey.size() <= maxSize);
}
