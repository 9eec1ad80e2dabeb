// CStockKeyCalls: what the pool asks of a stock key before it lets one go: whether one of
// its calls is under way. A pool call made from a callback under that call would otherwise
// destroy the stock key under it. Internal to the library: not installed.
#pragma once

#include "stockkey/StockKey2.h"

class CStockKeyCalls {
public:
    static bool UnderWay(const CStockKey2* stockKey) noexcept {
        return stockKey && stockKey->m_nCallsUnderWay != 0;
    }
};
