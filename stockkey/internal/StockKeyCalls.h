// CStockKeyCalls: what the pool asks of a stock key's insides: before it lets one go, whether
// one of its calls is under way (a pool call made from a callback under that call would
// otherwise destroy the stock key under it); and, for a walk that asks for memory ahead, the
// service key the stock key's calls will read. Internal to the library: not installed.
#pragma once

#include "stockkey/StockKey2.h"

class CStockKeyCalls {
public:
    static bool UnderWay(const CStockKey2* stockKey) noexcept {
        return stockKey && stockKey->m_nCallsUnderWay != 0;
    }
    static const void* ServiceKeyOf(const CStockKey2& stockKey) noexcept {
        return stockKey.m_pStockKey;
    }
};
