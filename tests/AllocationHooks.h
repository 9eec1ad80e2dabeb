// The test binary's one replacement of the global operator new: it counts allocations and
// can be told to fail one, so tests can see which operations reach the heap and what a
// failed allocation does. Every test file uses these instead of replacing operator new.
#pragma once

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
