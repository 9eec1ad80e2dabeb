/*
 * Sets an entry's state at each start of its life: construction and Reuse both begin at one use,
 * with the stock key given at once or later through SetStockKeyPtr.
 */
#include "pool/StockKeyProxy.h"

#include <cassert>
#include <utility>

#include "stockkey/StockKey2.h"

CStockKeyProxy::CStockKeyProxy(boost::shared_ptr<CStockKey2> stockKey, bool keep)
    : m_spStockKey(std::move(stockKey)), m_nUseCount(1), m_bKeep(keep) {
    assert(m_spStockKey);
}

CStockKeyProxy::CStockKeyProxy(bool keep) : m_nUseCount(1), m_bKeep(keep) {}

CStockKeyProxy::~CStockKeyProxy() = default;

void CStockKeyProxy::SetStockKeyPtr(boost::shared_ptr<CStockKey2> stockKey) {
    assert(stockKey);
    m_spStockKey = std::move(stockKey);
}

void CStockKeyProxy::Reuse(bool keep) {
    assert(!m_spStockKey);
    // Set, not incremented: a kept entry can leave with its count below zero, say -3.
    m_nUseCount = 1;
    m_bKeep = keep;
}
