/*
 * Predicts a run's duration from its options with a linear cost model and words a warning when the
 * prediction is long. EstimateRun scales the constants by symbols, time and the trades expected on
 * shown symbols; LongRunWarning only formats the estimate it is given.
 */
#include "sim/report/RunEstimate.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/session/NumberFormat.h"

namespace zisim {

namespace {

const double kSetupPerSymbol = 1.8e-6;        // seconds
const double kBasePerSecond = 0.72e-3 / 1300; // seconds per simulated second and shown symbol
const double kPerShownTrade = 35e-9;          // seconds

// The share of all attention that falls on the `top` most popular of `count` symbols.
double TopShare(int count, int top, double exponent) {
    double all = 0;
    double shown = 0;
    for (int rank = 0; rank < count; ++rank) {
        const double weight = 1.0 / std::pow(rank + 1.0, exponent);
        all += weight;
        if (rank < top)
            shown += weight;
    }
    return all > 0 ? shown / all : 0;
}

} // namespace

RunEstimate EstimateRun(const SimOptions& o) {
    RunEstimate estimate;
    const int seconds = o.nMinutes * 60;
    // Symbols shown twice are counted twice, capped at the market's size: 10 windows and 2 lists
    // of 50 give 110.
    const int shown = std::min(o.nSymbols, std::max(1, o.nWindows + o.nLists * o.nListSize));
    const double trades =
        o.nSymbols * o.dTradesPerSymbol * seconds * TopShare(o.nSymbols, shown, o.dZipfExponent);
    estimate.dSetupSeconds = kSetupPerSymbol * o.nSymbols;
    estimate.dSessionSeconds = kBasePerSecond * shown * seconds + kPerShownTrade * trades;
    return estimate;
}

// `runs` changes only the wording; the estimate is not multiplied by it.
std::string LongRunWarning(const RunEstimate& e, int runs) {
    if (e.Total() < kLongRunSeconds)
        return std::string();
    const std::string what =
        runs > 1 ? fmt::format("these {} sessions take", runs) : std::string("this run takes");
    const auto seconds = [](double s) { return Grouped(std::llround(s)); };
    return fmt::format("ziDadazAru2-sim: {} about {} s on an optimised build ({} s of set-up, "
                       "{} s of session); starting now\n",
                       what, seconds(e.Total()), seconds(e.dSetupSeconds),
                       seconds(e.dSessionSeconds));
}

} // namespace zisim
