// The test binary's one replacement of the global operator new: it counts allocations and
// can be told to fail one, so tests can see which operations reach the heap and what a
// failed allocation does. Every test file uses these instead of replacing operator new.
#pragma once

#include <gtest/gtest.h>

// On Windows a DLL's allocations do not go through the program's operator new, so there
// these hooks see only the test's own allocations; tests of the library's allocations skip.
#if defined(_WIN32)
#define TESTALLOC_SKIP_LIBRARY_ALLOCATIONS()                                                       \
    GTEST_SKIP() << "the library's allocations do not reach the test program's operator new"
#else
#define TESTALLOC_SKIP_LIBRARY_ALLOCATIONS() static_cast<void>(0)
#endif

namespace testalloc {

// Allocations made so far by operator new and new[].
long Count();
// The allocation `skip` allocations from now throws std::bad_alloc (0: the very next one).
void FailAfter(long skip);
// No allocation fails.
void Disarm();
// Whether an armed failure has not happened yet.
bool Armed();

} // namespace testalloc
