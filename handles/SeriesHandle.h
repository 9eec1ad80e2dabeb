/// \file
/// CSeriesHandle: one subscriber of a tick series (CTickHandle, CPoolHandles::Subscribe) or
/// one holder of a K-line frequency (CKDataHandle, CPoolHandles::ReferenceKData) on a
/// symbol's stock key. The layer counts the handles per symbol and id: the first one
/// subscribes (SubscribeTickID, SubscribeKData), the last one to go gives the series back
/// (UnrefTickID, RemoveRefKData), and a renewal made through the layer subscribes the series again
/// on the new stock key. A handle gives its share back once: in its destructor, in Reset, or when a
/// moved-in handle replaces it; moving hands the share over.
#pragma once

#include "handles/HandleCore.h"

namespace zihandles {

/// A move-only share of a tick series or a K-line frequency of one symbol.
///
/// Owns one share, given back once by its destructor, Reset, or a handle moved over it; the
/// last share of the series gives it back to the stock key. One thread at a time, with its
/// layer; given back from inside a call, it waits (CPoolHandles). More: handles/SeriesHandle.h.
template <Holds kHolds> class CSeriesHandle : public CHandleCore {
    static_assert(kHolds != Holds::kUse, "a series handle holds a tick series or K-line data");

public:
    /// An empty handle (Reason::kGivenBack).
    CSeriesHandle() noexcept;
    /// Takes over the other handle's share; the other is left empty.
    CSeriesHandle(CSeriesHandle&& other) noexcept = default;
    /// Gives back this handle's share, then takes over the other's.
    CSeriesHandle& operator=(CSeriesHandle&& other) noexcept = default;
    /// Gives back the share; the last share of a series ends it.
    ~CSeriesHandle() = default;

    /// The tick id or frequency held; 0 for an empty handle.
    int Id() const noexcept { return *this ? CHandleCore::Id() : 0; }
    /// Whether the series is subscribed now on the symbol's stock key: false for an empty
    /// handle, and after a renewal that could not subscribe it again (or one made around
    /// the layer) until CPoolHandles::Resync takes it again.
    bool Subscribed() const noexcept;

private:
    friend class CPoolHandles;
    explicit CSeriesHandle(Reason why) noexcept;
    CSeriesHandle(CSymbolRecord& record, int id) noexcept;
};

/// A share of one tick series of a symbol.
typedef CSeriesHandle<Holds::kTick> CTickHandle;
/// A share of the K-line data of one frequency of a symbol.
typedef CSeriesHandle<Holds::kKData> CKDataHandle;

extern template class CSeriesHandle<Holds::kTick>;
extern template class CSeriesHandle<Holds::kKData>;

} // namespace zihandles
