// ziDadazAru2-sim: a simulated trading front end that drives the stock key library over the
// in-memory market data service and the stand-in quote proxy, then reports what it did and
// whether every service reference came back. Exits 1 when anything was left outstanding,
// flagged or disagreed with, 2 for a bad command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "memservice/MemService.h"
#include "sim/ProgressBar.h"
#include "sim/Simulator.h"
#include "sim/Sweep.h"
#include "sim/SweepChart.h"

// Works in stages: bind the options, parse, check what two options mean together, then run either
// a sweep or one session. Results go to standard output and complaints to standard error, so JSON
// output can be piped on even when a run fails.
int main(int argc, char** argv) {
    zisim::SimOptions options;
    bool json = false;
    bool sweep = false;
    // Doubles as the default of --maxima: the values stay unless the option is given, which
    // replaces the whole list instead of adding to it.
    std::vector<int> maxima = zisim::CSweep::DefaultMaxima();
    std::string plot;

    CLI::App app{"Simulated trading front end over the stock key library: windows open and "
                 "close symbols through the pool, subscribe ticks and K-lines, read fields, "
                 "keep watchlists, and take the market's notifications; then a report and the "
                 "service's ledger after tear-down.",
                 "ziDadazAru2-sim"};
    // Must come before the options are added, since each takes these defaults when it is created.
    // It makes --help show the values that the variables hold at that moment, so they have to be
    // initialised by then.
    app.option_defaults()->always_capture_default();
    // Each option writes straight into the variable bound to it, and a value outside its range
    // ends the parse with an error before any session starts.
    app.add_option("-s,--symbols", options.nSymbols, "symbols in the market")
        ->check(CLI::Range(1, 1000000));
    app.add_option("-w,--windows", options.nWindows, "windows of the front end")
        ->check(CLI::Range(0, 1000000));
    app.add_option("-c,--churn", options.dChurn,
                   "window opens per simulated second (a window switching symbol)")
        ->check(CLI::Range(0.0, 100000.0));
    app.add_option("-k,--keep-share", options.dKeepShare,
                   "share of window opens that take the keep flag")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("-r,--recall", options.dRecall,
                   "share of window opens that go back to one of the window's last four "
                   "symbols")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("-d,--duration", options.nMinutes, "simulated minutes of market time")
        ->check(CLI::Range(1, 100000));
    app.add_option("--day", options.nDayMinutes,
                   "minutes in a trading day; each new day brings a sunrise (0: one day)")
        ->check(CLI::Range(0, 100000));
    app.add_option("--seed", options.nSeed, "seed of the market and of the workload");
    // The range begins at -1 rather than 0 because -1 is the value for no limit.
    app.add_option("-m,--max-unused", options.nMaxUnused,
                   "maximum of the unused store (0: keep nothing, -1: no limit)")
        ->check(CLI::Range(-1, 1000000));
    app.add_option("--lists", options.nLists, "watchlists registered with the quote proxy")
        ->check(CLI::Range(0, 10000));
    // At least 1 even though --lists may be 0: to have no watchlists, set the number of lists, not
    // their size.
    app.add_option("--list-size", options.nListSize, "symbols per watchlist")
        ->check(CLI::Range(1, 10000));
    app.add_option("--zipf", options.dZipfExponent,
                   "exponent of symbol popularity (0: all alike; larger: more skewed)")
        ->check(CLI::Range(0.0, 10.0));
    app.add_option("--trades", options.dTradesPerSymbol,
                   "trades per symbol per simulated second, on average")
        ->check(CLI::Range(0.0, 1000.0));
    app.add_option("--reclaim", options.nReclaimSeconds,
                   "simulated seconds between ReclaimPoolStockKey calls (0: never)")
        ->check(CLI::Range(0, 1000000));
    app.add_flag("--json", json, "write the report as JSON on standard output");
    app.add_flag("--sweep", sweep, "run the same session for each maximum in --maxima");
    // The delimiter lets one argument carry several maxima, as in 0,64,-1, and the range applies
    // to each of them, not to the list as a whole.
    app.add_option("--maxima", maxima, "maxima of the unused store for --sweep (-1: no limit)")
        ->delimiter(',')
        ->check(CLI::Range(-1, 1000000));
    app.add_option("--plot", plot, "with --sweep: write the sweep as an SVG chart to FILE")
        ->option_text("FILE");
    // CLI11 throws for --help as well as for mistakes, and exit prints the fitting text for
    // either. Its own error codes are folded into 2, so that callers can tell a bad command line
    // from a failed session, which gives 1.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, with 0; every other error gives 2.
        return app.exit(error) == 0 ? 0 : 2;
    }

    // A range check sees one option at a time, so this rule waits until all are parsed; it still
    // comes before the sweep, so the mistake costs no simulation time.
    if (!plot.empty() && !sweep) {
        std::cerr << "--plot needs --sweep\n";
        return 2;
    }

    zisim::CProgressBar progress;
    if (sweep) {
        // The reports are kept together because the table or JSON, the chart and the verdict below
        // are all drawn from this one vector.
        const std::vector<zisim::SimReport> runs = zisim::CSweep(options, maxima).Run(&progress);
        progress.Finish();
        if (json)
            std::cout << zisim::CSweep::Json(runs).dump(2) << "\n";
        else
            std::cout << zisim::CSweep::Table(runs);
        // The results are already on standard output here, so a chart that cannot be written does
        // not lose them. The chart is built only when a path was given.
        if (!plot.empty() && !zisim::CSweepChart(runs).Write(plot)) {
            std::cerr << "cannot write " << plot << "\n";
            return 1;
        }
        // The table sums up the whole sweep; the full text of each failed run, and of no other,
        // follows on standard error.
        if (!zisim::CSweep::Passed(runs)) {
            for (const zisim::SimReport& run : runs) {
                if (!run.Passed())
                    std::cerr << run.Text();
            }
            return 1;
        }
        return 0;
    }

    progress.SetLabel("simulating");
    // Declared before the simulator that works on it, so it is destroyed after it, and it is still
    // there for the ledger check once the run is over.
    zimem::CMemService service;
    zisim::CSimulator simulator(service, options);
    const zisim::SimReport report = simulator.Run(&progress);
    if (json)
        std::cout << report.Json().dump(2) << "\n";
    else
        std::cout << report.Text();
    // The ledger is added only when the service itself does not balance; a run that failed for
    // another reason has its report alone to explain it.
    if (!report.Passed() && !service.Balanced())
        std::cerr << service.Report();
    return report.Passed() ? 0 : 1;
}
