/*
 * Repeats a simulation over a list of values for one option and presents the runs side by side.
 * Run varies either the unused-store maximum or the number of symbols and returns one SimReport
 * per value, in the order given. The static functions work from those reports alone: Table and
 * Json choose their columns by the same SweepOver, which must match the one the runs were made
 * with, and SavedPerThousand compares a run with a baseline found among the others.
 */
#include "sim/report/Sweep.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "memservice/MemService.h"
#include "sim/report/ProgressBar.h"
#include "sim/report/ReportOutput.h"
#include "sim/report/TextLayout.h"
#include "sim/session/NumberFormat.h"
#include "sim/session/Simulator.h"

namespace zisim {

CSweep::CSweep(const SimOptions& options, std::vector<int> values, SweepOver over)
    : m_options(options), m_vecValues(std::move(values)), m_over(over) {}

std::vector<SimReport> CSweep::Run(CProgressBar* progress) const {
    std::vector<SimReport> runs;
    for (std::size_t i = 0; i < m_vecValues.size(); ++i) {
        // Each run starts from a fresh copy, so a value set for one run does not carry over to the
        // next.
        SimOptions options = m_options;
        // The conditional below yields a reference to one of the two fields, and the value is
        // assigned to that field; the other keeps the setting of the base options.
        const bool maxima = m_over == SweepOver::Maxima;
        (maxima ? options.nMaxUnused : options.nSymbols) = m_vecValues[i];
        if (progress)
            progress->SetLabel(
                fmt::format("{} {:>9} ({}/{})", maxima ? "maximum" : "symbols",
                            maxima ? MaximumLabel(options.nMaxUnused) : Grouped(options.nSymbols),
                            i + 1, m_vecValues.size()));
        // A new service for each run keeps the counts of one run out of the next. It is declared
        // before the simulator that uses it, so it is destroyed after it.
        zimem::CMemService service;
        CSimulator simulator(service, options);
        // The callback forwards the simulator's progress to the bar. `progress` may be null, in
        // which case the run is silent, so every use of it is guarded.
        runs.push_back(simulator.Run([progress](int done, int total) {
            if (progress)
                progress->Update(done, total);
        }));
        // The bar is erased after each run, so the next label starts on a blank line and nothing
        // remains after the last one.
        if (progress)
            progress->Finish();
    }
    return runs;
}

std::string CSweep::MaximumLabel(int maximum) {
    return maximum < 0 ? std::string("no limit") : Grouped(maximum);
}

// Gives how many binds per 1,000 window opens a run avoids compared with the baseline. The
// baseline is the first run with a maximum of 0, which keeps no unused keys; if it has 40 binds
// and this run 15, the result is 25. The result is negative when this run binds more than the
// baseline, and 0 for an index past the end.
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
    // Without a run at maximum 0, the highest rate in the sweep serves as the baseline, so the
    // worst run shows a saving of 0 and no run a negative one.
    if (!found) {
        for (const SimReport& report : runs)
            base = std::max(base, report.BindsPerThousandOpens());
    }
    return base - runs[run].BindsPerThousandOpens();
}

std::string CSweep::Table(const std::vector<SimReport>& runs, SweepOver over, int width) {
    return over == SweepOver::Maxima ? MaximaTable(runs, width) : SymbolTable(runs, width);
}

namespace {

std::string Caption(const SimOptions& o) {
    return fmt::format("{} symbols, {} windows, {} watchlists of {}, churn {}/s, keep share {}, "
                       "recall {}, {} simulated minute{}, seed {}",
                       Grouped(o.nSymbols), Grouped(o.nWindows), Grouped(o.nLists),
                       Grouped(o.nListSize), GroupedDecimal(o.dChurn), o.dKeepShare, o.dRecall,
                       Grouped(o.nMinutes), o.nMinutes == 1 ? "" : "s", o.nSeed);
}

} // namespace

// The caption comes from the first run and speaks for all of them, as the runs of a maxima sweep
// differ only in the maximum. With no runs the caption is left out and the table has headings
// only.
std::string CSweep::MaximaTable(const std::vector<SimReport>& runs, int width) {
    std::string out;
    auto line = std::back_inserter(out);
    if (!runs.empty())
        out += WrapLines(fmt::format("sweep: {}; {} window opens per run\n",
                                     Caption(runs.front().options),
                                     Grouped(runs.front().frontEnd.nWindowOpens)),
                         width) +
               "\n";
    const std::vector<std::string> headers = {"maximum", "binds/1k opens", "saved/1k opens",
                                              "reused",  "peak keys",      "peak references",
                                              "result"};
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& r = runs[i];
        rows.push_back({MaximumLabel(r.options.nMaxUnused),
                        fmt::format("{:.1f}", r.BindsPerThousandOpens()),
                        fmt::format("{:.1f}", SavedPerThousand(runs, i)),
                        fmt::format("{:.1f}%", 100.0 * r.ReusedShare()), Grouped(r.pool.nPeakAlive),
                        Grouped(r.ledger.nPeakOutstanding), r.Passed() ? "PASS" : "FAIL"});
    }
    // The seven columns take 79 characters and the six spaces between them 6 more, which makes 85.
    // A narrower terminal gets FitTable instead; width 0 keeps the fixed layout. A change to the
    // column widths below must be carried over to this number.
    const int plainWidth = 85;
    if (width > 0 && width < plainWidth)
        return out + FitTable(headers, rows, width);
    fmt::format_to(line, "{:>10} {:>14} {:>14} {:>8} {:>11} {:>16} {:>6}\n", "maximum",
                   "binds/1k opens", "saved/1k opens", "reused", "peak keys", "peak references",
                   "result");
    for (const auto& row : rows)
        fmt::format_to(line, "{:>10} {:>14} {:>14} {:>8} {:>11} {:>16} {:>6}\n", row[0], row[1],
                       row[2], row[3], row[4], row[5], row[6]);
    return out;
}

std::string CSweep::SymbolTable(const std::vector<SimReport>& runs, int width) {
    std::string out;
    if (!runs.empty()) {
        SimOptions o = runs.front().options;
        // The caption starts with the symbol count, which varies in this sweep, so everything up
        // to the first comma and space is cut: "500 symbols, 20 windows" becomes "20 windows".
        // This depends on Caption putting the symbols first.
        out += WrapLines(fmt::format("sweep over market sizes: {}, unused store maximum {}\n",
                                     Caption(o).substr(Caption(o).find(", ") + 2),
                                     MaximumLabel(o.nMaxUnused)),
                         width) +
               "\n";
    }
    const std::vector<std::string> headers = {"symbols",
                                              "set-up s",
                                              "session s",
                                              "µs per window open",
                                              "ns per tick record",
                                              "records handed",
                                              "peak heap",
                                              "service",
                                              "library",
                                              "result"};
    std::vector<std::vector<std::string>> rows;
    for (const SimReport& r : runs) {
        // A dash marks heap figures that were not measured, so they cannot be mistaken for a peak
        // of zero.
        const auto peak = [&r](HeapAccount account) {
            return r.memory.bMeasured ? Bytes(r.memory.aPeak[static_cast<int>(account)])
                                      : std::string("-");
        };
        rows.push_back(
            {Grouped(r.options.nSymbols), ShortSeconds(r.dSetupSeconds),
             fmt::format("{:.2f}", r.dWallSeconds), fmt::format("{:.2f}", r.MicrosecondsPerOpen()),
             fmt::format("{:.1f}", r.NanosecondsPerRecord()), Grouped(r.frontEnd.nRecordsSent),
             r.memory.bMeasured ? Bytes(r.memory.nPeakTotal) : std::string("-"),
             peak(HeapAccount::Service), peak(HeapAccount::Library), r.Passed() ? "PASS" : "FAIL"});
    }
    return out + FitTable(headers, rows, width);
}

// Each row repeats the main figures of its run under short keys and carries the complete report
// beside them. Symbol sweeps get timing figures and leave out the savings, which have no meaning
// when the maximum is the same in each run.
nlohmann::ordered_json CSweep::Json(const std::vector<SimReport>& runs, SweepOver over) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& r = runs[i];
        if (over == SweepOver::Symbols) {
            rows.push_back({{"symbols", r.options.nSymbols},
                            {"setup_seconds", r.dSetupSeconds},
                            {"session_seconds", r.dWallSeconds},
                            {"microseconds_per_window_open", r.MicrosecondsPerOpen()},
                            {"nanoseconds_per_tick_record", r.NanosecondsPerRecord()},
                            {"tick_records_handed", r.frontEnd.nRecordsSent},
                            {"passed", r.Passed()},
                            {"report", ReportJson(r)}});
            continue;
        }
        rows.push_back({{"max_unused", r.options.nMaxUnused},
                        {"window_opens", r.frontEnd.nWindowOpens},
                        {"requested", r.pool.nRequested},
                        {"bound", r.pool.nBound},
                        {"reused", r.pool.nReused},
                        {"binds_per_1000_window_opens", r.BindsPerThousandOpens()},
                        {"binds_saved_per_1000_window_opens", SavedPerThousand(runs, i)},
                        {"reused_share", r.ReusedShare()},
                        {"peak_stock_keys_alive", r.pool.nPeakAlive},
                        {"peak_references_outstanding", r.ledger.nPeakOutstanding},
                        {"passed", r.Passed()},
                        {"report", ReportJson(r)}});
    }
    nlohmann::ordered_json json;
    json["sweep"] = rows;
    json["passed"] = Passed(runs);
    return json;
}

// One failed run fails the sweep, while a sweep without runs counts as passed, since all_of is
// true for an empty range.
bool CSweep::Passed(const std::vector<SimReport>& runs) {
    return std::all_of(runs.begin(), runs.end(),
                       [](const SimReport& report) { return report.Passed(); });
}

} // namespace zisim
