// The soak binary's replacement of the global operator new: an allocation can be made to
// fail, once, so that the pool's handling of a stock key it cannot allocate is reached.
//
// Only the allocation of a new stock key fails: Arm() fails the next allocation whose size
// is exactly that of the block that boost::make_shared<CStockKey2> asks for (measured once by
// Calibrate), and then disarms itself. The soak arms it around one library call at a time,
// and checks that it fired exactly when the model expected a new stock key to be made.
#pragma once

#include <cstddef>

namespace zisoak {

class FailingAllocation {
public:
    // Measures the size of a new stock key's block. False unless that takes one allocation.
    static bool Calibrate();
    static std::size_t StockKeyBlockSize();
    static void Arm();
    static void Disarm();
    // Allocations failed since the last Reset().
    static int Failures();
    static void Reset();
};

} // namespace zisoak
