// The test binary's allocation hooks: the count of allocations and one armed failure, so
// tests can see which operations reach the heap and what a failed allocation does. The
// replaced operator new itself is the shared one (testsupport/AllocationHook.h); every test
// file uses these names instead of replacing it again.
#pragma once

#include <gtest/gtest.h>

#include "testsupport/AllocationHook.h"

// On Windows a DLL's allocations do not go through the program's operator new, so there
// these hooks see only the test's own allocations: tests of the library's allocations skip
// in the program linked with the DLL, and run in the one linked with the library's static
// build (ziDadazAru2-tests-static, tests/static/).
#if defined(_WIN32) && !defined(ZIDADAZARU2_STATIC)
#define TESTALLOC_SKIP_LIBRARY_ALLOCATIONS()                                                       \
    GTEST_SKIP() << "the library's allocations do not reach the test program's operator new "      \
                    "(ziDadazAru2-tests-static runs them, as static/...)"
#else
#define TESTALLOC_SKIP_LIBRARY_ALLOCATIONS() static_cast<void>(0)
#endif

namespace testalloc {

// Allocations made so far by operator new, in any form.
inline long Count() {
    return zitest::CAllocationHook::Count();
}
// The allocation `skip` allocations from now throws std::bad_alloc (0: the very next one).
inline void FailAfter(long skip) {
    zitest::CAllocationHook::FailAfter(skip);
}
// No allocation fails.
inline void Disarm() {
    zitest::CAllocationHook::Disarm();
}
// Whether an armed failure has not happened yet.
inline bool Armed() {
    return zitest::CAllocationHook::Armed();
}

} // namespace testalloc
