// CSharedRefs: the holder counts of the service objects that copies of one stock key hold
// through the same reference. Copying a stock key adds a holder to every object it holds;
// giving an object back drops one, and only the last holder calls the service's Release.
// An object that the table does not list has exactly one holder.
// A K-line object also stands for the key's K-data reference of its frequency. When one copy
// gives that reference back (RemoveRefKData) while others still hold the object, the table
// remembers it, so that the last holder's Release does not give it back a second time.
#pragma once

#include <map>
#include <set>

class CSharedRefs {
public:
    CSharedRefs();
    ~CSharedRefs();

    // One more copy holds `object` through the reference already counted here.
    void AddHolder(const void* object);
    // One holder lets go of `object`; true when it was the last one and must give it back.
    bool DropHolder(const void* object);
    // How many copies hold `object` (1 for one the table does not list).
    int Holders(const void* object) const;

    // A copy gave back the K-data reference that goes with `object`; other copies hold it.
    void MarkKDataRefGone(const void* object);
    // Whether the K-data reference of `object` was given back already; forgets the mark.
    bool TakeKDataRefGone(const void* object);

private:
    CSharedRefs(const CSharedRefs&) = delete;
    CSharedRefs& operator=(const CSharedRefs&) = delete;

    std::map<const void*, int> m_mapHolders;
    std::set<const void*> m_setKDataRefGone;
};
