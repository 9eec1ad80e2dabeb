// Checks that a benchmark measures what it says: that the library and its baseline give
// the same answers, and that every service reference came back. A failed check marks the
// run with an error and makes the program exit with status 1, so that the brief run under
// ctest catches a benchmark that no longer does its work.
#pragma once

#include <benchmark/benchmark.h>

namespace zimem {
class CMemService;
}

namespace zibench {

// Marks the run failed with `what` unless `condition` holds; gives `condition`.
bool Check(benchmark::State& state, bool condition, const char* what);
// The same outside a run, such as in a fixture's destructor.
bool Check(bool condition, const char* what);
// Whether every reference the service handed out was given back, without faults.
bool CheckBalanced(const zimem::CMemService& service, const char* where);
// How many checks failed since the program started.
int Failures();

} // namespace zibench
