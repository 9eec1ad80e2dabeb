/*
 * Failed checks of both kinds raise one counter, whose value Failures returns.
 */
#include "bench/BenchCheck.h"

#include <cstdio>
#include <string>

#include "memservice/MemService.h"

namespace zibench {

namespace {

int g_nFailures = 0;

} // namespace

bool Check(benchmark::State& state, bool condition, const char* what) {
    if (condition)
        return true;
    ++g_nFailures;
    state.SkipWithError(what);
    return false;
}

bool Check(bool condition, const char* what) {
    if (condition)
        return true;
    ++g_nFailures;
    std::fprintf(stderr, "check failed: %s\n", what);
    return false;
}

bool CheckBalanced(const zimem::CMemService& service, const char* where) {
    if (service.Balanced())
        return true;
    // The report is put together only after a failure; the string must outlive the Check call,
    // which gets a pointer into it.
    const std::string message = std::string(where) + ": " + service.Report();
    return Check(false, message.c_str());
}

int Failures() {
    return g_nFailures;
}

} // namespace zibench
