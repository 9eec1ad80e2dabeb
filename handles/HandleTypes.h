/// \file
/// The small types that every handle and the layer's books share: what a handle holds, and
/// why an empty handle is empty. Nothing here holds or changes state.
#pragma once

namespace zihandles {

/// What a handle holds on a symbol.
enum class Holds : unsigned char {
    kUse,  ///< one use of the symbol's pool entry (AddPoolStockKey / DelPoolStockKey)
    kTick, ///< a tick series, by tick id (RefTickID / UnrefTickID)
    kKData ///< K-line data, by frequency (AddRefKData / RemoveRefKData)
};

/// Why a handle is empty; kHeld for one that holds what it names.
enum class Reason : unsigned char {
    kHeld,           ///< not empty: the handle holds what it names
    kGivenBack,      ///< made empty, moved from, or given back with Reset
    kEmptySymbol,    ///< asked for an empty symbol text
    kInsideCall,     ///< asked from inside one of the layer's own calls, which refuses it
    kPoolRefused,    ///< AddPoolStockKey gave no use: no service set, no stock key could be
                     ///< made, or a call of the pool is under way
    kStockKeyRefused ///< the stock key refused the series: it is not bound (a symbol the
                     ///< service does not know), the service refused, or one of the stock
                     ///< key's own calls is under way; or the service took the reference
                     ///< but gave no series object, and the layer gave the reference back
};

/// A reason's name for messages, such as "pool refused".
const char* ReasonName(Reason reason) noexcept;

/// What a handle holds, named for messages: "use", "tick" or "K-line".
const char* HoldsName(Holds holds) noexcept;

} // namespace zihandles
