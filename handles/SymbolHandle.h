/// \file
/// CSymbolHandle: one use of a symbol, taken with CPoolHandles::Use (AddPoolStockKey) and
/// given back once (DelPoolStockKey) by its destructor, Reset, or a moved-in handle that
/// replaces it. Moving hands the use over. Its stock key is fetched by symbol on every
/// StockKey() call, never kept.
#pragma once

#include "handles/HandleCore.h"

namespace zihandles {

/// A move-only use of a symbol's pool entry.
///
/// Owns one pool use, given back once by its destructor, Reset, or a handle moved over it;
/// keeps no stock key. One thread at a time, with its layer; given back from inside a call, it
/// waits (CPoolHandles). More: handles/SymbolHandle.h.
class CSymbolHandle : public CHandleCore {
public:
    /// An empty handle (Reason::kGivenBack).
    CSymbolHandle() noexcept;
    /// Takes over the other handle's use; the other is left empty.
    CSymbolHandle(CSymbolHandle&& other) noexcept = default;
    /// Gives back this handle's use, then takes over the other's.
    CSymbolHandle& operator=(CSymbolHandle&& other) noexcept = default;
    /// Gives back the use.
    ~CSymbolHandle() = default;

private:
    friend class CPoolHandles;
    explicit CSymbolHandle(Reason why) noexcept;
    explicit CSymbolHandle(CSymbolRecord& record) noexcept;
};

} // namespace zihandles
