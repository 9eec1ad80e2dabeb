// CBenchMeter: what one benchmark's timed loop cost besides time. Made just before the loop
// and destroyed just after it, it writes three counters that scripts/bench reads:
//   ops     operations per iteration (the reported time per op is the iteration's / ops);
//   allocs  heap allocations per operation, through the program's counting operator new;
//   calls   calls into the service and the format helper per operation, so that a library
//           benchmark and its baseline can be seen to make the same calls.
// It also flags the run when the service recorded a fault (a call after release, a double
// release) during the loop. Under callgrind it counts the loop's instructions alone and
// dumps them as "zibench iterations=N ops=K" (scripts/bench reads them).
#pragma once

#include <cstddef>

#include <benchmark/benchmark.h>

namespace zimem {
class CMemService;
class CMemFormatHelper;
} // namespace zimem

class CBenchMeter {
public:
    CBenchMeter(benchmark::State& state, const zimem::CMemService& service, double opsPerIteration,
                const zimem::CMemFormatHelper* format = nullptr);
    ~CBenchMeter();

    CBenchMeter(const CBenchMeter&) = delete;
    CBenchMeter& operator=(const CBenchMeter&) = delete;

private:
    long ServiceCalls() const;

    benchmark::State& m_state;
    const zimem::CMemService& m_service;
    const zimem::CMemFormatHelper* m_pFormat;
    double m_dOps;
    long m_nAllocations;
    long m_nCalls;
    std::size_t m_nFaults;
};
