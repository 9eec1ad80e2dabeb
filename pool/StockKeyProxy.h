// CStockKeyProxy: one registry entry of a pool manager: a shared stock key, the uses taken
// and not given back, and whether the entry stays registered when its uses run out.
// Managers copied from one another share the very same entries, so a use taken through one
// is seen through the others. The manager reads and writes m_nUseCount directly.
#pragma once

#include <boost/shared_ptr.hpp>

class CStockKey2;

class CStockKeyProxy {
    boost::shared_ptr<CStockKey2> m_spStockKey; // never empty

public:
    CStockKeyProxy(boost::shared_ptr<CStockKey2> stockKey, bool keep);
    ~CStockKeyProxy();

    boost::shared_ptr<CStockKey2> GetStockKeyPtr() const { return m_spStockKey; }
    // The entry's stock key without a share of it, for calls made while the entry lives.
    CStockKey2* GetStockKey() const { return m_spStockKey.get(); }
    // Renewal: the entry lets go of its share of the former stock key here.
    void SetStockKeyPtr(boost::shared_ptr<CStockKey2> stockKey);

    int m_nUseCount;
    const bool m_bKeep;

    CStockKeyProxy(const CStockKeyProxy&) = delete;
    CStockKeyProxy& operator=(const CStockKeyProxy&) = delete;
};
