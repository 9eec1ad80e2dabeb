// The bench program: Google Benchmark's own command line, plus the build it was made from
// in the report's context, and a failing exit status when a benchmark's checks failed.
#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/RegistryMarket.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
#if defined(NDEBUG)
    benchmark::AddCustomContext("zi_build", "optimised (NDEBUG)");
#else
    benchmark::AddCustomContext("zi_build", "debug: times are not representative");
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The large markets give their references back here, under the ledger's check.
    CRegistryMarket::ReleaseShared();
    return zibench::Failures() == 0 ? 0 : 1;
}
