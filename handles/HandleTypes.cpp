/*
 * Maps both enums to string literals that callers need not free; the switches cover every
 * enumerator, so "unknown" is returned only for a value outside the enum, such as one made by a
 * cast.
 */
#include "handles/HandleTypes.h"

namespace zihandles {

const char* ReasonName(Reason reason) noexcept {
    switch (reason) {
    case Reason::kHeld:
        return "held";
    case Reason::kGivenBack:
        return "given back";
    case Reason::kEmptySymbol:
        return "empty symbol";
    case Reason::kInsideCall:
        return "inside a call";
    case Reason::kPoolRefused:
        return "pool refused";
    case Reason::kStockKeyRefused:
        return "stock key refused";
    }
    return "unknown";
}

const char* HoldsName(Holds holds) noexcept {
    switch (holds) {
    case Holds::kUse:
        return "use";
    case Holds::kTick:
        return "tick";
    case Holds::kKData:
        return "K-line";
    }
    return "unknown";
}

} // namespace zihandles
