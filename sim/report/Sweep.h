// CSweep: the same seeded session run once for each value of one option, each over a new
// in-memory service. Over the unused store's maxima, the maxima can be weighed against each
// other: binds per 1,000 window opens, share of requests taken back from the store, and what
// the store costs in stock keys and service references alive. Over market sizes, a host sees
// how the library's cost per window open and per tick record, and the memory, grow with the
// market. Owns the options and the values; Run makes services and simulators of its own and
// leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/session/SimOptions.h"
#include "sim/session/SimReport.h"

namespace zisim {

class CProgressBar;

// The option a sweep varies.
enum class SweepOver { Maxima, Symbols };

class CSweep {
public:
    static std::vector<int> DefaultMaxima() { return {0, 16, 64, 256, -1}; }

    CSweep(const SimOptions& options, std::vector<int> values, SweepOver over = SweepOver::Maxima);

    // One report per value, in the order given.
    std::vector<SimReport> Run(CProgressBar* progress = nullptr) const;

    // `width`: the columns to fit, or 0 for the plain layout.
    static std::string Table(const std::vector<SimReport>& runs, SweepOver over = SweepOver::Maxima,
                             int width = 0);
    static nlohmann::ordered_json Json(const std::vector<SimReport>& runs,
                                       SweepOver over = SweepOver::Maxima);
    static bool Passed(const std::vector<SimReport>& runs);
    // The binds per 1,000 window opens that a run saved against keeping nothing: against
    // the run with maximum 0, or the run that bound most when there is none.
    static double SavedPerThousand(const std::vector<SimReport>& runs, std::size_t run);
    static std::string MaximumLabel(int maximum);

private:
    static std::string MaximaTable(const std::vector<SimReport>& runs, int width);
    static std::string SymbolTable(const std::vector<SimReport>& runs, int width);

    SimOptions m_options;
    std::vector<int> m_vecValues;
    SweepOver m_over;
};

} // namespace zisim
