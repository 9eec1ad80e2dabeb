// CAllocationHook: the one replacement of the global operator new, every form of it, for the
// programs that watch the heap: the benchmarks count allocations, the tests and the soak make
// one of them fail. The library and the service reach it too where they share the program's
// heap (not on Windows, where a DLL keeps a heap of its own).
//
// It owns a count of allocations and at most one armed failure: the allocation `skip` from
// now, the next one that a predicate accepts, or both; whichever fires first disarms both.
// FailAfter, FailWhen and Disarm change what is armed; every allocation moves the count.
// One thread only: an atomic would cost every allocation a locked instruction.
#pragma once

#include <cstddef>

namespace zitest {

class CAllocationHook {
public:
    // Says from an allocation's size whether it is the one to fail.
    typedef bool (*Predicate)(std::size_t size);

    // Allocations asked of operator new since the program started, the failed ones too.
    static long Count();
    // Failed allocations since the program started.
    static long Failures();

    // The allocation `skip` allocations from now fails (0: the very next one).
    static void FailAfter(long skip);
    // The next allocation whose size `predicate` accepts fails. The predicate sees every
    // allocation until then, so it may also just watch them and accept none.
    static void FailWhen(Predicate predicate);
    // No allocation fails.
    static void Disarm();
    // Whether a failure is armed and has not happened yet.
    static bool Armed();
};

} // namespace zitest
