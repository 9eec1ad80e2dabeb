/*
 * Runs the same simulation once for each maximum of the unused store and compares the results. Run
 * gives one report per maximum, in the given order. Table and Json turn such reports into text or
 * JSON and take each run's saving from SavedPerThousand, which needs the whole list to find its
 * baseline. Only Run uses the object's options and maxima; the other methods work on what is
 * passed in.
 */
#include "sim/Sweep.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "memservice/MemService.h"
#include "sim/NumberFormat.h"
#include "sim/ProgressBar.h"
#include "sim/Simulator.h"

namespace zisim {

CSweep::CSweep(const SimOptions& options, std::vector<int> maxima)
    : m_options(options), m_vecMaxima(std::move(maxima)) {}

std::vector<SimReport> CSweep::Run(CProgressBar* progress) const {
    std::vector<SimReport> runs;
    for (std::size_t i = 0; i < m_vecMaxima.size(); ++i) {
        // Only the maximum changes in the copy; the shared seed and other options make the runs
        // comparable.
        SimOptions options = m_options;
        options.nMaxUnused = m_vecMaxima[i];
        if (progress)
            progress->SetLabel(fmt::format("maximum {:>8} ({}/{})",
                                           MaximumLabel(options.nMaxUnused), i + 1,
                                           m_vecMaxima.size()));
        // Each run gets a new service and simulator, so their state does not carry over from the
        // previous maximum. The simulator is built on the service, so it is declared second and
        // destroyed first.
        zimem::CMemService service;
        CSimulator simulator(service, options);
        runs.push_back(simulator.Run(progress));
    }
    return runs;
}

std::string CSweep::MaximumLabel(int maximum) {
    return maximum < 0 ? std::string("no limit") : std::to_string(maximum);
}

// The baseline is the first run with maximum 0 or, without one, the highest bind rate of all runs.
// With rates of 900 at maximum 0 and 400 at maximum 100, the second run saves 500. A run that
// binds more than the maximum-0 run gets a negative saving.
double CSweep::SavedPerThousand(const std::vector<SimReport>& runs, std::size_t run) {
    if (run >= runs.size())
        return 0.0;
    double base = 0.0;
    bool found = false;
    for (const SimReport& report : runs) {
        if (report.options.nMaxUnused == 0) {
            base = report.BindsPerThousandOpens();
            found = true;
            break;
        }
    }
    if (!found) {
        for (const SimReport& report : runs)
            base = std::max(base, report.BindsPerThousandOpens());
    }
    return base - runs[run].BindsPerThousandOpens();
}

std::string CSweep::Table(const std::vector<SimReport>& runs) {
    std::string out;
    auto line = std::back_inserter(out);
    // Without runs there are no options to show, and the table is the heading row alone. The
    // maximum is missing from this line because it differs from run to run.
    if (!runs.empty()) {
        const SimOptions& o = runs.front().options;
        fmt::format_to(
            line,
            "sweep: {} symbols, {} windows, {} watchlists of {}, churn {}/s, keep "
            "share {}, recall {}, {} simulated minutes, seed {}; {} window opens per run\n\n",
            Grouped(o.nSymbols), Grouped(o.nWindows), o.nLists, o.nListSize, o.dChurn, o.dKeepShare,
            o.dRecall, o.nMinutes, o.nSeed, Grouped(runs.front().nWindowOpens));
    }
    fmt::format_to(line, "{:>10} {:>14} {:>14} {:>8} {:>11} {:>16} {:>6}\n", "maximum",
                   "binds/1k opens", "saved/1k opens", "reused", "peak keys", "peak references",
                   "result");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& r = runs[i];
        fmt::format_to(line, "{:>10} {:>14.1f} {:>14.1f} {:>7.1f}% {:>11} {:>16} {:>6}\n",
                       MaximumLabel(r.options.nMaxUnused), r.BindsPerThousandOpens(),
                       SavedPerThousand(runs, i), 100.0 * r.ReusedShare(), Grouped(r.nPeakAlive),
                       Grouped(r.nPeakOutstanding), r.Passed() ? "PASS" : "FAIL");
    }
    return out;
}

nlohmann::ordered_json CSweep::Json(const std::vector<SimReport>& runs) {
    // Starting as an array makes a sweep without runs write [] and not null.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& r = runs[i];
        rows.push_back({{"max_unused", r.options.nMaxUnused},
                        {"window_opens", r.nWindowOpens},
                        {"requested", r.nRequested},
                        {"bound", r.nBound},
                        {"reused", r.nReused},
                        {"binds_per_1000_window_opens", r.BindsPerThousandOpens()},
                        {"binds_saved_per_1000_window_opens", SavedPerThousand(runs, i)},
                        {"reused_share", r.ReusedShare()},
                        {"peak_stock_keys_alive", r.nPeakAlive},
                        {"peak_references_outstanding", r.nPeakOutstanding},
                        {"passed", r.Passed()},
                        {"report", r.Json()}});
    }
    nlohmann::ordered_json json;
    json["sweep"] = rows;
    json["passed"] = Passed(runs);
    return json;
}

// For an empty list all_of is true, so a sweep without runs passes.
bool CSweep::Passed(const std::vector<SimReport>& runs) {
    return std::all_of(runs.begin(), runs.end(),
                       [](const SimReport& report) { return report.Passed(); });
}

} // namespace zisim
