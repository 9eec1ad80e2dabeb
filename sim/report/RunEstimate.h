// How long a run will take, so that a long one can say so before it starts. The figures are
// those of an optimised build on the development machine: the set-up costs a little per
// symbol, and a session a base per simulated second (for its windows and lists) and a little
// per trade of the symbols they show, which popularity gathers on the shown ones.
#pragma once

#include <string>

#include "sim/session/SimOptions.h"

namespace zisim {

struct RunEstimate {
    double dSetupSeconds = 0;
    double dSessionSeconds = 0;
    double Total() const { return dSetupSeconds + dSessionSeconds; }
};

RunEstimate EstimateRun(const SimOptions& options);

// Runs expected to take longer than this say so first.
constexpr double kLongRunSeconds = 10.0;

// The warning for a run of `estimate` ("... takes about 25 s ..."), or empty for a short one.
std::string LongRunWarning(const RunEstimate& estimate, int runs);

} // namespace zisim
