// The soak binary's armed allocation failures, over the shared replacement of operator new
// (testsupport/AllocationHook.h): one allocation can be made to fail, so that what the
// library does when memory runs out is reached.
//
// Two kinds of failure, each disarmed once it has failed one allocation:
// - Arm() fails the next allocation whose size is exactly that of the block that
//   boost::make_shared<CStockKey2> asks for (measured once by Calibrate): a new stock key;
// - ArmAfter(skip) fails the allocation `skip` allocations ahead, whatever it is for: the
//   library's own, or the in-memory service's while the library calls it.
// The soak arms one around a single library call at a time; the model's allocations stay
// outside.
#pragma once

#include <cstddef>

namespace zisoak {

class FailingAllocation {
public:
    // Measures the size of a new stock key's block. False unless that takes one allocation.
    static bool Calibrate();
    static std::size_t StockKeyBlockSize();
    static void Arm();
    static void ArmAfter(int skip);
    static void Disarm();
    // Allocations failed since the last Reset().
    static int Failures();
    static void Reset();
};

} // namespace zisoak
