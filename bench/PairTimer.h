// CPairTimer: times the library's side and the baseline's in turn, a few milliseconds apart,
// each on the thread's CPU clock, the side that goes first alternating, and keeps the ratio
// of each pair. Two sides timed this close meet the same load and the same state of the
// caches, so the median of the ratios holds where the two sides' minima, taken seconds
// apart, can each be lucky. Report writes that median as the counter "pair_ratio", which
// scripts/bench reads.
#pragma once

#include <vector>

#include <benchmark/benchmark.h>

class CPairTimer {
public:
    // One pair: `library` and `baseline`, each run once.
    template <class Library, class Baseline> void Time(Library library, Baseline baseline) {
        double spent[2] = {0, 0}; // library, baseline
        const bool libraryFirst = m_vecRatios.size() % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isLibrary = (turn == 0) == libraryFirst;
            const double start = ThreadCpuNs();
            if (isLibrary)
                library();
            else
                baseline();
            spent[isLibrary ? 0 : 1] = ThreadCpuNs() - start;
        }
        m_vecRatios.push_back(spent[1] > 0 ? spent[0] / spent[1] : 0.0);
    }
    // The median ratio, when any pair was timed.
    void Report(benchmark::State& state);

private:
    static double ThreadCpuNs();

    std::vector<double> m_vecRatios;
};
