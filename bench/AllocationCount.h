// The bench program's count of heap allocations. The program replaces the global operator
// new (every form, also for the library and the service, which are linked into it), so
// that each benchmark can report how many allocations one operation makes.
#pragma once

#include <cstddef>

namespace zibench {

// Allocations made through any operator new since the program started.
std::size_t AllocationCount();

} // namespace zibench
