/*
 * Counts holders sparsely: an entry appears when a second holder joins and goes once a single
 * unmarked holder is left, so a lookup that finds nothing means one holder.
 */
#include "stockkey/internal/SharedRefs.h"

#include <cassert>

CSharedRefs::CSharedRefs() = default;

CSharedRefs::~CSharedRefs() = default;

void CSharedRefs::AddHolder(const void* object) {
    // An unlisted object had one holder; the copy makes two.
    auto inserted = m_mapShares.emplace(object, Share{2, false});
    // emplace leaves an existing entry as it is, so a third holder raises 2 to 3 and a mark
    // survives.
    if (!inserted.second)
        ++inserted.first->second.nHolders;
}

bool CSharedRefs::DropHolder(const void* object, bool* kdataRefGone) noexcept {
    if (kdataRefGone)
        *kdataRefGone = false;
    auto found = m_mapShares.find(object);
    if (found == m_mapShares.end())
        return true;
    Share& share = found->second;
    // With 2 holders and a mark, the first drop keeps the entry at 1; the second reaches 0 and
    // hands the mark out.
    if (--share.nHolders <= 0) {
        if (kdataRefGone)
            *kdataRefGone = share.bKDataRefGone;
        m_mapShares.erase(found);
        return true;
    }
    // A sole holder without a mark needs no entry.
    if (share.nHolders == 1 && !share.bKDataRefGone)
        m_mapShares.erase(found);
    return false;
}

int CSharedRefs::Holders(const void* object) const {
    auto found = m_mapShares.find(object);
    return found == m_mapShares.end() ? 1 : found->second.nHolders;
}

void CSharedRefs::MarkKDataRefGone(const void* object) noexcept {
    auto found = m_mapShares.find(object);
    assert(found != m_mapShares.end());
    if (found != m_mapShares.end())
        found->second.bKDataRefGone = true;
}
