/*
 * Makes entries that hold no stock key until SetStockKeyPtr binds one.
 */
#include "pool/internal/StockKeyProxy.h"

#include <cassert>
#include <utility>

#include "stockkey/StockKey2.h"

// The new entry already counts one use, so a single DropUse brings it to zero.
CStockKeyProxy::CStockKeyProxy(const CString& symbolId, bool keep)
    : m_nUseCount(1), m_bKeep(keep), m_strSymbol(symbolId) {}

CStockKeyProxy::~CStockKeyProxy() = default;

void CStockKeyProxy::SetStockKeyPtr(boost::shared_ptr<CStockKey2> stockKey) {
    assert(stockKey);
    m_spStockKey = std::move(stockKey);
}
