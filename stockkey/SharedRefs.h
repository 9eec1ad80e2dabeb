// CSharedRefs: the holder counts of the service objects that copies of one stock key hold
// through the same reference. Copying a stock key adds a holder to every object it holds;
// giving an object back drops one, and only the last holder calls the service's Release.
// An object that the table does not list has exactly one holder.
#pragma once

#include <map>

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

private:
    CSharedRefs(const CSharedRefs&) = delete;
    CSharedRefs& operator=(const CSharedRefs&) = delete;

    std::map<const void*, int> m_mapHolders;
};
