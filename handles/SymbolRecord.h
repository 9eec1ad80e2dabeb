/// \file
/// CSymbolRecord: the layer's books of one symbol, kept by CPoolHandles and read by its
/// handles; a host never makes or changes one.
///
/// It owns counts only: the symbol handles alive, the pool uses the layer holds for the
/// symbol, and for each tick id or K-line frequency taken through the layer the handles alive
/// on it and whether it is subscribed on the stock key the record remembers. That pointer is
/// only ever compared with what the pool gives for the symbol, never called through: the
/// stock key it named may be gone. The record also carries its link in the layer's list of
/// records with give-backs waiting. CPoolHandles alone changes it.
#pragma once

#include <vector>

#include "handles/HandleTypes.h"
#include "platform/String.h"

class CStockKey2;

namespace zihandles {

class CPoolHandles;

/// One tick series or K-line frequency of a symbol in the layer's books.
struct SeriesBooks {
    int nId;          ///< the tick id or the frequency
    int nHandles;     ///< handles alive on it
    Holds eHolds;     ///< Holds::kTick or Holds::kKData
    bool bSubscribed; ///< subscribed through the layer on the record's remembered stock key
};

/// The books of one symbol: uses, handles, series, and whether give-backs are waiting.
class CSymbolRecord {
public:
    /// An empty record of `owner`'s; the layer names its symbol once the record is in place.
    explicit CSymbolRecord(CPoolHandles& owner) noexcept;

    /// The layer that keeps this record.
    CPoolHandles& Owner() const noexcept { return *m_pOwner; }
    /// The symbol text: the key of the layer's map, which outlives the record.
    const CString& Symbol() const noexcept { return *m_pSymbol; }
    /// Symbol handles alive.
    int Handles() const noexcept { return m_nHandles; }
    /// Pool uses the layer holds for the symbol.
    int Uses() const noexcept { return m_nUses; }
    /// Uses the layer needs: one per symbol handle, and at least one while any series is
    /// kept, so that the entry, and the stock key that holds the series, stays registered.
    int NeededUses() const noexcept;
    /// The series in the order they were first taken.
    const std::vector<SeriesBooks>& Series() const noexcept { return m_vecSeries; }
    /// The position of a series in Series(), or -1.
    int Find(Holds holds, int id) const noexcept;
    /// Series with handles that are not subscribed (lost in a renewal that could not take
    /// them again).
    int Lost() const noexcept;
    /// Whether a give-back is still to be made: a series without handles still subscribed,
    /// or more uses held than needed.
    bool Owes() const noexcept;
    /// Whether nothing is left: no handles, no uses, no series.
    bool Empty() const noexcept;
    /// Whether the record is in the layer's list of records with give-backs waiting.
    bool Waiting() const noexcept { return m_bWaiting; }

private:
    friend class CPoolHandles;

    /// Adds a series without handles and gives its position; may run out of memory, before
    /// anything changes.
    int Add(Holds holds, int id);
    /// Drops the series with no handles that are not subscribed; true when it dropped one.
    bool DropIdleSeries() noexcept;

    CPoolHandles* m_pOwner;
    const CString* m_pSymbol;
    CStockKey2* m_pKey; // the stock key the series are subscribed on; compared, never called
    int m_nHandles;
    int m_nUses;
    std::vector<SeriesBooks> m_vecSeries;
    CSymbolRecord* m_pNextWaiting;
    bool m_bWaiting;
};

} // namespace zihandles
