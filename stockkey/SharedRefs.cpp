#include "stockkey/SharedRefs.h"

CSharedRefs::CSharedRefs() = default;

CSharedRefs::~CSharedRefs() = default;

void CSharedRefs::AddHolder(const void* object) {
    // An unlisted object had one holder; the copy makes two.
    auto inserted = m_mapHolders.emplace(object, 2);
    if (!inserted.second)
        ++inserted.first->second;
}

bool CSharedRefs::DropHolder(const void* object) {
    auto found = m_mapHolders.find(object);
    if (found == m_mapHolders.end())
        return true;
    // One holder remains at most: it is then the sole holder and leaves the table.
    if (--found->second <= 1)
        m_mapHolders.erase(found);
    return false;
}

int CSharedRefs::Holders(const void* object) const {
    auto found = m_mapHolders.find(object);
    return found == m_mapHolders.end() ? 1 : found->second;
}

void CSharedRefs::MarkKDataRefGone(const void* object) {
    m_setKDataRefGone.insert(object);
}

bool CSharedRefs::TakeKDataRefGone(const void* object) {
    return m_setKDataRefGone.erase(object) != 0;
}
