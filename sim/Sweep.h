// CSweep: the same seeded session run once for each maximum of the unused store, each over a
// new in-memory service, so that the maxima can be weighed against each other: binds per
// 1,000 window opens, share of requests taken back from the store, and what the store costs
// in stock keys and service references alive. Owns the options and the maxima; Run makes
// services and simulators of its own and leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/Report.h"
#include "sim/SimOptions.h"

namespace zisim {

class CProgressBar;

class CSweep {
public:
    static std::vector<int> DefaultMaxima() { return {0, 16, 64, 256, -1}; }

    CSweep(const SimOptions& options, std::vector<int> maxima);

    // One report per maximum, in the order given.
    std::vector<SimReport> Run(CProgressBar* progress = nullptr) const;

    static std::string Table(const std::vector<SimReport>& runs);
    static nlohmann::ordered_json Json(const std::vector<SimReport>& runs);
    static bool Passed(const std::vector<SimReport>& runs);
    // The binds per 1,000 window opens that a run saved against keeping nothing: against
    // the run with maximum 0, or the run that bound most when there is none.
    static double SavedPerThousand(const std::vector<SimReport>& runs, std::size_t run);
    static std::string MaximumLabel(int maximum);

private:
    SimOptions m_options;
    std::vector<int> m_vecMaxima;
};

} // namespace zisim
