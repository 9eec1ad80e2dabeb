/*
 * Takes the allocation, call and fault counts at construction and reports the differences at
 * destruction, divided by the operations run. The state, service and format helper are held by
 * reference or pointer, so they must outlive the meter.
 */
#include "bench/BenchMeter.h"

#include <cstdio>

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZI_BENCH_CALLGRIND 1
#endif
#endif

#include "bench/BenchCheck.h"
#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "testsupport/AllocationHook.h"

CBenchMeter::CBenchMeter(benchmark::State& state, const zimem::CMemService& service,
                         double opsPerIteration, const zimem::CMemFormatHelper* format)
    : m_state(state), m_service(service), m_pFormat(format), m_dOps(opsPerIteration),
      m_nAllocations(0), m_nCalls(ServiceCalls()), m_nFaults(service.Faults().size()) {
    // Read last, so that nothing above is counted.
    m_nAllocations = zitest::CAllocationHook::Count();
#if defined(ZI_BENCH_CALLGRIND)
    // Under callgrind (started with instrumentation and collection off), the instructions
    // of the timed loop alone; outside it these are a few instructions that do nothing.
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

CBenchMeter::~CBenchMeter() {
#if defined(ZI_BENCH_CALLGRIND)
    // Collection stops first, so that formatting the dump's label is not counted.
    CALLGRIND_TOGGLE_COLLECT;
    char what[96];
    std::snprintf(what, sizeof what, "zibench iterations=%lld ops=%g",
                  static_cast<long long>(m_state.iterations()), m_dOps);
    CALLGRIND_DUMP_STATS_AT(what);
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
    // Read before the counters are written, since adding entries to their map allocates.
    const long allocations = zitest::CAllocationHook::Count() - m_nAllocations;
    const long calls = ServiceCalls() - m_nCalls;
    // With 1000 iterations of 2 operations, 6000 allocations give 3 per operation; with no
    // iterations the counters below are 0.
    const double ops = static_cast<double>(m_state.iterations()) * m_dOps;
    m_state.counters["ops"] = m_dOps;
    m_state.counters["allocs"] = ops > 0 ? static_cast<double>(allocations) / ops : 0.0;
    m_state.counters["calls"] = ops > 0 ? static_cast<double>(calls) / ops : 0.0;
    zibench::Check(m_state, m_service.Faults().size() == m_nFaults,
                   "the service flagged a fault during the timed loop");
}

// The constructor calls this while initialising m_nCalls, so m_service and m_pFormat must stay
// declared before it.
long CBenchMeter::ServiceCalls() const {
    long total = m_pFormat ? m_pFormat->Calls() : 0;
    for (int op = 0; op < zimem::kOpCount; ++op)
        total += m_service.Calls(static_cast<zimem::Op>(op));
    return total;
}
