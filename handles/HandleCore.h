/// \file
/// CHandleCore: what every handle is made of, one pointer to its symbol's record in the
/// layer's books, the tick id or frequency it holds, what it holds, and why it is empty when
/// it is. A handle is move-only and gives back what it holds exactly once: in its destructor,
/// in Reset, or when a moved-in handle replaces it. Moving hands the hold over and changes no
/// books; nothing else changes state. The layer (CPoolHandles) must outlive its handles.
#pragma once

#include "handles/HandleTypes.h"
#include "platform/String.h"

class CStockKey2;

namespace zihandles {

class CSymbolRecord;

/// The base of CSymbolHandle and CSeriesHandle: the hold, its give-back and its moves.
class CHandleCore {
public:
    /// Not copyable: a hold is given back once.
    CHandleCore(const CHandleCore&) = delete;
    /// Not assignable, likewise.
    CHandleCore& operator=(const CHandleCore&) = delete;

    /// True while the handle holds what it names.
    explicit operator bool() const noexcept { return m_pRecord != nullptr; }
    /// Why the handle is empty, or Reason::kHeld.
    Reason Why() const noexcept { return m_eWhy; }
    /// What the handle holds, or held.
    Holds What() const noexcept { return m_eHolds; }
    /// The symbol text; empty for an empty handle.
    const CString& Symbol() const noexcept;
    /// The symbol's stock key, fetched by symbol from the pool on every call (one registry
    /// lookup); null for an empty handle. Use it at once and keep it across no other call:
    /// a renewal replaces it.
    CStockKey2* StockKey() const;
    /// Gives back what the handle holds (nothing for an empty one) and leaves it empty with
    /// Reason::kGivenBack. From inside a call, the give-back waits (see CPoolHandles).
    void Reset() noexcept;

protected:
    /// An empty handle for what it would hold, with the reason it is empty.
    CHandleCore(Holds holds, Reason why) noexcept;
    /// A handle that holds `holds` (of `id`) on the record's symbol; the layer has counted it.
    CHandleCore(CSymbolRecord& record, Holds holds, int id) noexcept;
    /// Takes over the other handle's hold and leaves it empty with Reason::kGivenBack.
    CHandleCore(CHandleCore&& other) noexcept;
    /// Gives back this handle's hold, then takes over the other's.
    CHandleCore& operator=(CHandleCore&& other) noexcept;
    /// Gives back the hold.
    ~CHandleCore();

    /// The record of the symbol held, or null.
    CSymbolRecord* Record() const noexcept { return m_pRecord; }
    /// The tick id or frequency held (0 for a use).
    int Id() const noexcept { return m_nId; }

private:
    CSymbolRecord* m_pRecord;
    int m_nId;
    Holds m_eHolds;
    Reason m_eWhy;
};

} // namespace zihandles
