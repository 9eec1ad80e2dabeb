// CStockKeyData: a stock key's subscriptions, the tick map (tick id to tick object) and the
// K-data map (frequency to K-line object), each a flat table ordered by ascending id
// (CIdTable). It only holds the pointers: it never calls the service, and destroying it
// frees the tables alone. The owning CStockKey2 takes and gives back the references the
// entries stand for.
//
// Internal to the library: installed only because stockkey/StockKey2.h holds one as a
// private member. Hosts do not use it; it may change in any version.
#pragma once

#include "service/Interfaces.h"
#include "stockkey/IdTable.h"

class CStockKeyData {
public:
    typedef CIdTable<VUZorodir::ISymbolTick> TickMap;
    typedef CIdTable<VUZorodir::ISymbolInstantKData> KDataMap;

    CStockKeyData();
    CStockKeyData(const CStockKeyData& other);
    CStockKeyData& operator=(const CStockKeyData& other);
    virtual ~CStockKeyData();

    // Exchanges both maps without allocating, so that it cannot fail halfway.
    void Swap(CStockKeyData& other) noexcept {
        m_mapTick.Swap(other.m_mapTick);
        m_mapKData.Swap(other.m_mapKData);
    }

    TickMap& GetTickMap() { return m_mapTick; }
    const TickMap& GetTickMap() const { return m_mapTick; }
    KDataMap& GetKDataMap() { return m_mapKData; }
    const KDataMap& GetKDataMap() const { return m_mapKData; }

private:
    TickMap m_mapTick;
    KDataMap m_mapKData;
};
