// CStockKeyProxy: one registry entry of a pool manager: a shared stock key, the uses taken
// and not given back, and whether the entry stays registered when its uses run out.
// Managers copied from one another share the very same entries, so a use taken through one
// is seen through the others. The manager counts uses with AddUse and DropUse.
//
// Internal to the library: installed only because pool/PoolRegistry.h includes it. Hosts
// do not use it; it may change in any version.
#pragma once

#include <climits>
#include <utility>

#include <boost/shared_ptr.hpp>

class CStockKey2;

class CStockKeyProxy {
    // Empty only while the manager makes the entry or keeps it spare, never while it is
    // registered.
    boost::shared_ptr<CStockKey2> m_spStockKey;

public:
    CStockKeyProxy(boost::shared_ptr<CStockKey2> stockKey, bool keep);
    // An entry made before its stock key, so that what can run out of memory comes before
    // the binding; the manager sets the stock key before it registers the entry.
    explicit CStockKeyProxy(bool keep);
    ~CStockKeyProxy();

    const boost::shared_ptr<CStockKey2>& GetStockKeyPtr() const { return m_spStockKey; }
    // The entry's stock key without a share of it, for calls made while the entry lives.
    CStockKey2* GetStockKey() const { return m_spStockKey.get(); }
    // Renewal: the entry lets go of its share of the former stock key here, once it holds
    // the new one, so that the former's release sees the entry already renewed.
    void SetStockKeyPtr(boost::shared_ptr<CStockKey2> stockKey);
    // An entry that left the registry hands over its share of the stock key, and may then
    // be made again, as if new, for another symbol.
    boost::shared_ptr<CStockKey2> Vacate() { return std::move(m_spStockKey); }
    void Reuse(bool keep);

    // A count stops at the limits of int rather than overflow (a kept entry's uses can be
    // given back without end).
    void AddUse() {
        if (m_nUseCount < INT_MAX)
            ++m_nUseCount;
    }
    void DropUse() {
        if (m_nUseCount > INT_MIN)
            --m_nUseCount;
    }

    int m_nUseCount;
    bool m_bKeep;

    CStockKeyProxy(const CStockKeyProxy&) = delete;
    CStockKeyProxy& operator=(const CStockKeyProxy&) = delete;
};
