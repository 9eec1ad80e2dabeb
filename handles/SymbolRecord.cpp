/*
 * Works out what one symbol's counts mean: the pool uses needed, the series lost and whether a
 * give-back is due. Each answer is computed from the counts when asked, so none can go stale.
 * DropIdleSeries removes a series only when it has neither handles nor a subscription.
 */
#include "handles/SymbolRecord.h"

#include <algorithm>

namespace zihandles {

// Symbol() must not be called until the layer has set m_pSymbol, which starts null.
CSymbolRecord::CSymbolRecord(CPoolHandles& owner) noexcept
    : m_pOwner(&owner), m_pSymbol(nullptr), m_pKey(nullptr), m_nHandles(0), m_nUses(0),
      m_pNextWaiting(nullptr), m_bWaiting(false) {}

int CSymbolRecord::NeededUses() const noexcept {
    // Two handles and three series need 2 uses; three series alone need 1.
    return m_nHandles > 0 ? m_nHandles : (m_vecSeries.empty() ? 0 : 1);
}

int CSymbolRecord::Find(Holds holds, int id) const noexcept {
    for (std::size_t i = 0; i < m_vecSeries.size(); ++i) {
        if (m_vecSeries[i].eHolds == holds && m_vecSeries[i].nId == id)
            return static_cast<int>(i);
    }
    return -1;
}

int CSymbolRecord::Lost() const noexcept {
    return static_cast<int>(
        std::count_if(m_vecSeries.begin(), m_vecSeries.end(), [](const SeriesBooks& series) {
            return series.nHandles && !series.bSubscribed;
        }));
}

bool CSymbolRecord::Owes() const noexcept {
    if (m_nUses > NeededUses())
        return true;
    return std::any_of(m_vecSeries.begin(), m_vecSeries.end(), [](const SeriesBooks& series) {
        return !series.nHandles && series.bSubscribed;
    });
}

bool CSymbolRecord::Empty() const noexcept {
    return !m_nHandles && !m_nUses && m_vecSeries.empty();
}

int CSymbolRecord::Add(Holds holds, int id) {
    m_vecSeries.push_back(SeriesBooks{id, 0, holds, false});
    return static_cast<int>(m_vecSeries.size() - 1);
}

bool CSymbolRecord::DropIdleSeries() noexcept {
    const auto idle = [](const SeriesBooks& series) {
        return !series.nHandles && !series.bSubscribed;
    };
    // Later series move down in order, so positions from Find or Add do not survive a drop.
    const auto end = std::remove_if(m_vecSeries.begin(), m_vecSeries.end(), idle);
    const bool dropped = end != m_vecSeries.end();
    m_vecSeries.erase(end, m_vecSeries.end());
    return dropped;
}

} // namespace zihandles
