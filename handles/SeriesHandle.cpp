/*
 * Builds series handles, empty or bound to a record, and asks the layer anew on every call whether
 * the held series is subscribed, so a renewal shows at once.
 */
#include "handles/SeriesHandle.h"

#include "handles/PoolHandles.h"
#include "handles/SymbolRecord.h"

namespace zihandles {

template <Holds kHolds>
CSeriesHandle<kHolds>::CSeriesHandle() noexcept : CHandleCore(kHolds, Reason::kGivenBack) {}

template <Holds kHolds>
CSeriesHandle<kHolds>::CSeriesHandle(Reason why) noexcept : CHandleCore(kHolds, why) {}

template <Holds kHolds>
CSeriesHandle<kHolds>::CSeriesHandle(CSymbolRecord& record, int id) noexcept
    : CHandleCore(record, kHolds, id) {}

template <Holds kHolds> bool CSeriesHandle<kHolds>::Subscribed() const noexcept {
    const CSymbolRecord* record = Record();
    return record && record->Owner().Subscribed(record->Symbol(), kHolds, CHandleCore::Id());
}

// These supply the member code that the header's extern template declarations leave out elsewhere.
template class CSeriesHandle<Holds::kTick>;
template class CSeriesHandle<Holds::kKData>;

} // namespace zihandles
