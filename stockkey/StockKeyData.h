// CStockKeyData: a stock key's subscriptions, the tick map (tick id to tick object) and the
// K-data map (frequency to K-line object). It only holds the pointers: it never calls the
// service, and destroying it frees the map entries alone. The owning CStockKey2 takes and
// gives back the references the entries stand for.
#pragma once

#include <map>

#include "service/Interfaces.h"

class CStockKeyData {
public:
    typedef std::map<int, VUZorodir::ISymbolTick*> TickMap;
    typedef std::map<int, VUZorodir::ISymbolInstantKData*> KDataMap;

    CStockKeyData();
    CStockKeyData(const CStockKeyData& other);
    CStockKeyData& operator=(const CStockKeyData& other);
    virtual ~CStockKeyData();

    // Exchanges both maps without allocating, so that it cannot fail halfway.
    void Swap(CStockKeyData& other) noexcept {
        m_mapTick.swap(other.m_mapTick);
        m_mapKData.swap(other.m_mapKData);
    }

    TickMap& GetTickMap() { return m_mapTick; }
    const TickMap& GetTickMap() const { return m_mapTick; }
    KDataMap& GetKDataMap() { return m_mapKData; }
    const KDataMap& GetKDataMap() const { return m_mapKData; }

private:
    TickMap m_mapTick;
    KDataMap m_mapKData;
};
