// CStockKeyProxy: one registry entry of a pool manager: its symbol text, a shared stock key,
// the uses taken and not given back, and whether the entry stays registered when its uses
// run out. Managers copied from one another share the very same entries, so a use taken
// through one is seen through the others. The manager counts uses with AddUse and DropUse
// and renews the stock key with SetStockKeyPtr; the text and the keep flag never change.
//
// Internal to the library.
#pragma once

#include <climits>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"

class CStockKey2;

class CStockKeyProxy {
public:
    // An entry made before its stock key, so that what can run out of memory comes before
    // the binding; the manager sets the stock key before it registers the entry.
    CStockKeyProxy(const CString& symbolId, bool keep);
    ~CStockKeyProxy();

    // The text the entry is registered under, exactly.
    const CString& GetSymbol() const { return m_strSymbol; }
    const boost::shared_ptr<CStockKey2>& GetStockKeyPtr() const { return m_spStockKey; }
    // The entry's stock key without a share of it, for calls made while the entry lives.
    CStockKey2* GetStockKey() const { return m_spStockKey.get(); }
    // Binding and renewal: the entry lets go of its share of the former stock key here, once
    // it holds the new one, so that the former's release sees the entry already renewed.
    void SetStockKeyPtr(boost::shared_ptr<CStockKey2> stockKey);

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
    const bool m_bKeep;

    CStockKeyProxy(const CStockKeyProxy&) = delete;
    CStockKeyProxy& operator=(const CStockKeyProxy&) = delete;

private:
    // Empty only while the manager makes the entry, never while it is registered.
    boost::shared_ptr<CStockKey2> m_spStockKey;
    const CString m_strSymbol;
};
