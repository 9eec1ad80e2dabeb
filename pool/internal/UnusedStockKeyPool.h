// CUnusedStockKeyPool: the stock keys that have left a manager's registry and wait, still
// bound to the service, for a later request of the same symbol. Newest first.
//
// The maximum has three meanings: 0 keeps nothing (a stored stock key is dropped at once);
// a negative maximum means no limit; any other value bounds the number of entries, the
// oldest being dropped first. (The count is compared with the maximum as unsigned numbers.)
//
// Owns a share of every stored stock key; a stock key that it drops and that nobody else
// holds is destroyed and gives back its service references, always after the store is
// consistent again. PutStockKey, TakeStockKey, SetMaxSize and Clear change the contents; the
// store calls the service only to read identifiers.
//
// It also keeps the count of calls under way of the managers that share it (CCallGuard).
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"

class CStockKey2;

class CUnusedStockKeyPool {
public:
    explicit CUnusedStockKeyPool(int maxSize);
    ~CUnusedStockKeyPool();

    // Takes out the newest stock key whose full identifier equals `symbolId` exactly,
    // or gives an empty pointer and leaves the store as it was. Allocates nothing.
    boost::shared_ptr<CStockKey2> TakeStockKey(const CString& symbolId);
    // Puts the stock key that the last TakeStockKey took back where it was, when it is that
    // one (a call that took it failed afterwards); does nothing for any other.
    void PutBack(const boost::shared_ptr<CStockKey2>& stockKey) noexcept;
    // Stores `stockKey` as the newest entry, then trims the store to its maximum. A stock
    // key the store holds already is not stored twice. Never fails: when there is no memory
    // to store it, the stock key is let go as one past the maximum would be.
    void PutStockKey(const boost::shared_ptr<CStockKey2>& stockKey) noexcept;
    // Sets the maximum and trims to it at once; a larger maximum brings nothing back.
    void SetMaxSize(int maxSize);
    int GetMaxSize() const { return m_nMaxSize; }
    // Drops every entry; the maximum stays.
    void Clear();

    // The stored stock keys, newest first.
    const std::vector<boost::shared_ptr<CStockKey2>>& GetStockKeys() const { return m_vecStockKey; }

    // The calls under way of the managers that share this store.
    int& CallsUnderWay() { return m_nCallsUnderWay; }

private:
    CUnusedStockKeyPool(const CUnusedStockKeyPool&) = delete;
    CUnusedStockKeyPool& operator=(const CUnusedStockKeyPool&) = delete;

    void Trim();

    std::vector<boost::shared_ptr<CStockKey2>> m_vecStockKey;
    int m_nMaxSize;
    const CStockKey2* m_pLastTaken; // and where it was
    std::size_t m_nLastTakenAt;
    // The calls under way of every manager that shares this store. Here, not in a manager:
    // the store is the one object that copies of a manager share with it (the entries
    // too), so a call of any of them refuses changes made through all of them.
    int m_nCallsUnderWay;
};
