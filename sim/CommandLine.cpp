/*
 * Turns the program's arguments into a SimCommand that is ready to run, or into an exit code and
 * the text to print. CLI11 writes accepted values straight into the command's fields, after
 * WholeNumber or Decimal has checked their text. Conflict then refuses options that do not fit
 * together, and Distinct removes repeated sweep values. Help, version and error texts are not
 * printed here but come back in strOut and strErr. bRun is set last, so while it is false the
 * command may be half filled and must not be run.
 */
#include "sim/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "sim/NumberFormat.h"
#include "sim/Sweep.h"

#ifndef ZI_SIM_VERSION
#define ZI_SIM_VERSION "unknown"
#endif

namespace zisim {

namespace {

// The numbers are plain text, so a change of the exit constants must be repeated here by hand.
const char kFooter[] =
    "Exit status:\n"
    "  0  every session passed (and --help, --version)\n"
    "  1  a session failed: a reference outstanding after tear-down, a fault flagged by the\n"
    "     service, a disagreement with the simulator's books, or a list left at the proxy\n"
    "  2  the command line was refused\n"
    "  3  an output file (--plot) could not be written";

// CLI11 reads the text after the check, so the check must refuse what the conversion would
// take in a way nobody meant: "nan", "inf", "1e999", "12abc".
CLI::Validator WholeNumber(long long low, long long high) {
    const std::string range = fmt::format("{} to {}", Grouped(low), Grouped(high));
    // The validator outlives this call, so the lambda holds its limits and range text by copy. To
    // CLI11 an empty result means accepted and any other text is the error; the second argument is
    // the description for the help.
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier
            // call would refuse a good number.
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            // An empty text needs its own test, because there strtoll stops at the closing zero
            // just as it does after a full number. In "12abc" it stops at the a, and in "0x10" at
            // the x, since the base is 10.
            if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
                return fmt::format("wants a whole number from {}, not \"{}\"", range, text);
            return std::string();
        },
        range);
}

CLI::Validator Decimal(double low, double high) {
    const std::string range = fmt::format("{} to {}", low, high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // Overflow such as "1e999" gives infinity, so isfinite does the work of an errno test.
            // It must also catch "nan": both comparisons with a NaN are false, so the range test
            // alone would let it through.
            if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low ||
                value > high)
                return fmt::format("wants a number from {}, not \"{}\"", range, text);
            return std::string();
        },
        range);
}

// The same maximum twice would run the same session twice: keep the first of each.
std::vector<int> Distinct(const std::vector<int>& values) {
    // The order of first appearance is kept: -1,0,-1,8 becomes -1,0,8. An empty list stays empty.
    std::vector<int> distinct;
    for (int value : values) {
        if (std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(value);
    }
    return distinct;
}

// The options keep references to the fields of `o`, which must therefore live until parsing is
// over.
void AddSessionOptions(CLI::App& app, SimOptions& o) {
    app.add_option("-s,--symbols", o.nSymbols, "symbols in the market")
        ->check(WholeNumber(1, 1000000));
    app.add_option("-w,--windows", o.nWindows, "windows of the front end")
        ->check(WholeNumber(0, 1000000));
    app.add_option("-c,--churn", o.dChurn,
                   "window opens per simulated second (a window switching symbol)")
        ->check(Decimal(0.0, 100000.0));
    app.add_option("-k,--keep-share", o.dKeepShare, "share of window opens that take the keep flag")
        ->check(Decimal(0.0, 1.0));
    app.add_option("-r,--recall", o.dRecall,
                   "share of window opens that go back to one of the window's last four "
                   "symbols")
        ->check(Decimal(0.0, 1.0));
    app.add_option("-d,--duration", o.nMinutes, "simulated minutes of market time")
        ->check(WholeNumber(1, 100000));
    app.add_option("--day", o.nDayMinutes,
                   "minutes in a trading day; each new day brings a sunrise (0: one day)")
        ->check(WholeNumber(0, 100000));
    app.add_option("--seed", o.nSeed, "seed of the market and of the workload")
        ->check(WholeNumber(0, 4294967295LL));
    app.add_option("-m,--max-unused", o.nMaxUnused,
                   "maximum of the unused store (0: keep nothing, -1: no limit)")
        ->check(WholeNumber(-1, 1000000));
    app.add_option("--lists", o.nLists, "watchlists registered with the quote proxy")
        ->check(WholeNumber(0, 10000));
    app.add_option("--list-size", o.nListSize, "symbols per watchlist")
        ->check(WholeNumber(1, 10000));
    app.add_option("--zipf", o.dZipfExponent,
                   "exponent of symbol popularity (0: all alike; larger: more skewed)")
        ->check(Decimal(0.0, 10.0));
    app.add_option("--trades", o.dTradesPerSymbol,
                   "trades per symbol per simulated second, on average")
        ->check(Decimal(0.0, 1000.0));
    app.add_option("--reclaim", o.nReclaimSeconds,
                   "simulated seconds between ReclaimPoolStockKey calls (0: never)")
        ->check(WholeNumber(0, 1000000));
}

// What CLI11 cannot say itself: options that only mean something together.
std::string Conflict(const SimCommand& c, bool maximaGiven) {
    const bool symbolSweep = !c.vecSymbolCounts.empty();
    if (c.bSweep && symbolSweep)
        return "--sweep and --sweep-symbols each run a sweep of their own: choose one";
    // `maximaGiven` has to come from the parser: the list of maxima is filled with defaults
    // beforehand and cannot show whether the option was used.
    if (maximaGiven && !c.bSweep)
        return "--maxima needs --sweep";
    if (!c.strPlot.empty() && !c.bSweep && !symbolSweep)
        return "--plot needs --sweep or --sweep-symbols";
    return std::string();
}

} // namespace

const char* SimVersion() {
    return ZI_SIM_VERSION;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    SimCommand& c = parsed.command;
    std::vector<int> maxima = CSweep::DefaultMaxima();

    CLI::App app{"Simulated trading front end over the stock key library: windows open and "
                 "close symbols through the pool, subscribe ticks and K-lines, read fields, "
                 "keep watchlists, and take the market's notifications; then a report and the "
                 "service's ledger after tear-down.",
                 "ziDadazAru2-sim"};
    // Options copy these settings when they are added, so this must come before the first
    // add_option. Help then shows the value that each variable holds at that moment.
    app.option_defaults()->always_capture_default();
    app.set_version_flag("--version", std::string("ziDadazAru2-sim ") + SimVersion());
    app.footer(kFooter);
    AddSessionOptions(app, c.options);
    app.add_flag("--json", c.bJson, "write the report as JSON on standard output");
    app.add_flag("--sweep", c.bSweep, "run the same session for each maximum in --maxima");
    // The comma splits the argument before the check, so in "0,8,-1" each piece is tested alone.
    // The pointer is kept to ask later whether the option was used.
    CLI::Option* maximaOption =
        app.add_option("--maxima", maxima,
                       "with --sweep: maxima of the unused store (-1: no limit; a maximum "
                       "given twice runs once)")
            ->delimiter(',')
            ->check(WholeNumber(-1, 1000000));
    app.add_option("--sweep-symbols", c.vecSymbolCounts,
                   "run the same session for each market size, e.g. 1000,10000,100000")
        ->delimiter(',')
        ->check(WholeNumber(1, 1000000))
        ->option_text("N,N,...");
    app.add_option("--plot", c.strPlot,
                   "with --sweep or --sweep-symbols: write the sweep as an SVG chart to FILE")
        ->option_text("FILE");

    std::ostringstream out;
    std::ostringstream err;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, with 0; every other error is the command line's.
        parsed.nExit = app.exit(error, out, err) == 0 ? kExitPassed : kExitUsage;
        parsed.strOut = out.str();
        parsed.strErr = err.str();
        return parsed;
    }
    const std::string conflict = Conflict(c, maximaOption->count() > 0);
    if (!conflict.empty()) {
        parsed.nExit = kExitUsage;
        parsed.strErr = conflict + "\nRun with --help for more information.\n";
        return parsed;
    }
    // The maxima are filled in without --sweep too, so bSweep, not this list, tells whether to
    // sweep.
    c.vecMaxima = Distinct(maxima);
    c.vecSymbolCounts = Distinct(c.vecSymbolCounts);
    parsed.bRun = true;
    return parsed;
}

} // namespace zisim
