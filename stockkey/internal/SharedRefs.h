// CSharedRefs: the holder counts of the service objects that copies of one stock key hold
// through the same reference. Copying a stock key adds a holder to every object it holds;
// giving an object back drops one, and only the last holder calls the service's Release.
// An object that the table does not list has exactly one holder.
// A K-line object also stands for the key's K-data reference of its frequency. When one copy
// gives that reference back (RemoveRefKData) while others still hold the object, the table
// marks it, so that the last holder's Release does not give it back a second time.
//
// Only AddHolder allocates. Dropping a holder and marking never do, so a stock key can call
// them once the service has accepted a call without risk of failing halfway.
#pragma once

#include <map>

class CSharedRefs {
public:
    CSharedRefs();
    ~CSharedRefs();

    // One more copy holds `object` through the reference already counted here.
    void AddHolder(const void* object);
    // One holder lets go of `object`; true when it was the last one and must give it back.
    // Then `kdataRefGone` (when given) tells whether a copy gave back the K-data reference
    // that goes with it already, and the mark is forgotten.
    bool DropHolder(const void* object, bool* kdataRefGone = nullptr) noexcept;
    // How many copies hold `object` (1 for one the table does not list).
    int Holders(const void* object) const;

    // A copy gave back the K-data reference that goes with `object`, which other copies
    // still hold (so the table lists it).
    void MarkKDataRefGone(const void* object) noexcept;

private:
    CSharedRefs(const CSharedRefs&) = delete;
    CSharedRefs& operator=(const CSharedRefs&) = delete;

    struct Share {
        int nHolders;
        bool bKDataRefGone;
    };
    // A listed object has two holders or more, or one and a mark.
    std::map<const void*, Share> m_mapShares;
};
