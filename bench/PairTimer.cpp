/*
 * Reduces the collected ratios to their median and reads the thread's CPU clock.
 */
#include "bench/PairTimer.h"

#include <algorithm>
#include <ctime>

void CPairTimer::Report(benchmark::State& state) {
    if (m_vecRatios.empty())
        return;
    // A partial sort is enough, and it reorders the ratios; of four, index 2 gives the third
    // smallest.
    std::nth_element(m_vecRatios.begin(), m_vecRatios.begin() + m_vecRatios.size() / 2,
                     m_vecRatios.end());
    state.counters["pair_ratio"] = m_vecRatios[m_vecRatios.size() / 2];
}

double CPairTimer::ThreadCpuNs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}
