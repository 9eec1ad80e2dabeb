/// \file
/// What a subscription left at the service: CStockKey2::SubscribeTickID and SubscribeKData
/// tell it, so that a host knows whether it has a service reference to give back.
#pragma once

namespace ziDadazAru2 {

/// The outcome of subscribing a tick series or referencing K-line data.
enum class SeriesRef : int {
    /// Nothing taken: no key, one of the stock key's calls under way, or the service refused
    /// the reference. There is nothing to give back.
    kRefused = 0,
    /// The reference taken and the series subscribed (its object kept, now or before): the
    /// series reads and receives records until UnrefTickID or RemoveRefKData gives it back.
    kSubscribed = 1,
    /// The service took the reference but gave no series object: nothing reads, and the
    /// reference stays taken until UnrefTickID or RemoveRefKData gives it back (which a
    /// host that does not keep the subscription calls at once).
    kReferenceOnly = 2,
};

} // namespace ziDadazAru2
