/*
 * Builds symbol handles, empty with a reason or bound to a record; a use has no id, so 0 is
 * passed.
 */
#include "handles/SymbolHandle.h"

namespace zihandles {

CSymbolHandle::CSymbolHandle() noexcept : CHandleCore(Holds::kUse, Reason::kGivenBack) {}

CSymbolHandle::CSymbolHandle(Reason why) noexcept : CHandleCore(Holds::kUse, why) {}

CSymbolHandle::CSymbolHandle(CSymbolRecord& record) noexcept
    : CHandleCore(record, Holds::kUse, 0) {}

} // namespace zihandles
