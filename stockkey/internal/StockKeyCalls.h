// CStockKeyCalls: what the pool asks of a stock key's insides: before it lets one go, whether
// one of its calls is under way (a pool call made from a callback under that call would
// otherwise destroy the stock key under it); for a walk that asks for memory ahead, the
// service key the stock key's calls will read; and the attribute record its getters read,
// inline for a walk that reads it from every stock key; the end of a release walk after a
// give-back threw. Also the tick notifications over any list of applied records, for the C
// interface, which has no vector. Internal to the library: not installed.
#pragma once

#include "stockkey/StockKey2.h"

class CStockKeyCalls {
public:
    // The query a stock key asks the service's attribute records with.
    static constexpr int kAttrQuery = 0;

    static bool UnderWay(const CStockKey2* stockKey) noexcept {
        return stockKey && stockKey->m_nCallsUnderWay != 0;
    }
    static const void* ServiceKeyOf(const CStockKey2& stockKey) noexcept {
        return stockKey.m_pStockKey;
    }
    // The record of `key` that the getters read, or null without a key.
    static const VUZorodir::StockAttr* AttrOf(VUZorodir::IStockKey* key) {
        return key ? key->GetAttr(kAttrQuery) : nullptr;
    }
    // What CStockKey2::GetAttr gives, without a call.
    static const VUZorodir::StockAttr* AttrOf(const CStockKey2& stockKey) {
        return AttrOf(stockKey.m_pStockKey);
    }

    // Finishes a release walk after a give-back threw, dropping any further exception
    // (stockkey/StockKey2.cpp).
    static void ReleaseRest(CStockKey2& stockKey) noexcept;

    // CStockKey2::OnSymbolTickNotify and OnSymbolTickListNotify, appending to `applied`
    // with push_back and reading empty(): the members pass their vector, the C interface a
    // CAppliedSink over the host's list (capi/internal/AppliedSink.h). Defined in
    // stockkey/StockKey2.cpp, which makes both forms.
    template <class Applied>
    static bool OnSymbolTickNotify(CStockKey2& stockKey, VUZorodir::RTDataArgs* records, int count,
                                   Applied& applied);
    template <class Applied>
    static bool OnSymbolTickListNotify(CStockKey2& stockKey, VUZorodir::RTDataArgs* record,
                                       Applied& applied);
};
