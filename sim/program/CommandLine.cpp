#include "sim/program/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "sim/report/Sweep.h"
#include "sim/session/NumberFormat.h"

#ifndef ZI_SIM_VERSION
#define ZI_SIM_VERSION "unknown"
#endif

namespace zisim {

namespace {

const char kFooter[] =
    "Exit status:\n"
    "  0  every session passed (and --help, --version)\n"
    "  1  a session failed: a reference outstanding after tear-down, a fault flagged by the\n"
    "     service, a disagreement with the simulator's books, or a list left at the proxy\n"
    "  2  the command line was refused\n"
    "  3  an output file (--plot) could not be written";

// What each option that takes a value wants, in the words of the messages that refuse one;
// the message for an option that ends the command line with no value says it too.
using Wants = std::map<const CLI::Option*, std::string>;

std::string WholeRange(long long low, long long high) {
    return fmt::format("{} to {}", Grouped(low), Grouped(high));
}

std::string DecimalRange(double low, double high) {
    return fmt::format("{} to {}", GroupedDecimal(low), GroupedDecimal(high));
}

// CLI11 reads the text after the check, so the check must refuse what the conversion would
// take in a way nobody meant: "nan", "inf", "1e999", "12abc".
CLI::Validator WholeNumber(long long low, long long high) {
    const std::string range = WholeRange(low, high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
                return fmt::format("wants a whole number from {}, not \"{}\"", range, text);
            return std::string();
        },
        range);
}

CLI::Validator Decimal(double low, double high) {
    const std::string range = DecimalRange(low, high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(value) || value < low ||
                value > high)
                return fmt::format("wants a number from {}, not \"{}\"", range, text);
            return std::string();
        },
        range);
}

CLI::Option* Whole(Wants& wants, CLI::Option* option, long long low, long long high) {
    wants[option] = "a whole number from " + WholeRange(low, high);
    return option->check(WholeNumber(low, high));
}

CLI::Option* Number(Wants& wants, CLI::Option* option, double low, double high) {
    wants[option] = "a number from " + DecimalRange(low, high);
    return option->check(Decimal(low, high));
}

// A list given as N,N,..., each a whole number from `low` to `high`.
CLI::Option* WholeList(Wants& wants, CLI::Option* option, long long low, long long high) {
    option->delimiter(',')->check(WholeNumber(low, high));
    wants[option] = "a list of whole numbers from " + WholeRange(low, high);
    return option;
}

// The simulator's words for an option at the end of the command line with no value after
// it, or empty when the last argument is no such option. CLI11 finds it out only when the
// arguments run out, so the option it means is the last argument ("-s", "--symbols" or
// "--symbols=").
std::string MissingValue(const CLI::App& app, const Wants& wants, int argc,
                         const char* const* argv) {
    if (argc < 2)
        return std::string();
    const std::string last = argv[argc - 1];
    const CLI::Option* option = app.get_option_no_throw(last.substr(0, last.find('=')));
    const auto want = wants.find(option);
    if (want == wants.end())
        return std::string();
    return fmt::format("{}: wants {} after it", option->get_name(), want->second);
}

// The same maximum twice would run the same session twice: keep the first of each.
std::vector<int> Distinct(const std::vector<int>& values) {
    std::vector<int> distinct;
    for (int value : values) {
        if (std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(value);
    }
    return distinct;
}

void AddSessionOptions(CLI::App& app, Wants& w, SimOptions& o) {
    Whole(w, app.add_option("-s,--symbols", o.nSymbols, "symbols in the market"), 1, 1000000);
    Whole(w, app.add_option("-w,--windows", o.nWindows, "windows of the front end"), 0, 1000000);
    Number(w,
           app.add_option("-c,--churn", o.dChurn,
                          "window opens per simulated second (a window switching symbol)"),
           0.0, 100000.0);
    Number(w,
           app.add_option("-k,--keep-share", o.dKeepShare,
                          "share of window opens that take the keep flag"),
           0.0, 1.0);
    Number(w,
           app.add_option("-r,--recall", o.dRecall,
                          "share of window opens that go back to one of the window's last "
                          "four symbols"),
           0.0, 1.0);
    Whole(w, app.add_option("-d,--duration", o.nMinutes, "simulated minutes of market time"), 1,
          100000);
    Whole(w,
          app.add_option("--day", o.nDayMinutes,
                         "minutes in a trading day; each new day brings a sunrise (0: one day)"),
          0, 100000);
    Whole(w, app.add_option("--seed", o.nSeed, "seed of the market and of the workload"), 0,
          4294967295LL);
    Whole(w,
          app.add_option("-m,--max-unused", o.nMaxUnused,
                         "maximum of the unused store (0: keep nothing, -1: no limit)"),
          -1, 1000000);
    Whole(w, app.add_option("--lists", o.nLists, "watchlists registered with the quote proxy"), 0,
          10000);
    Whole(w, app.add_option("--list-size", o.nListSize, "symbols per watchlist"), 1, 10000);
    Number(w,
           app.add_option("--zipf", o.dZipfExponent,
                          "exponent of symbol popularity (0: all alike; larger: more skewed)"),
           0.0, 10.0);
    Number(w,
           app.add_option("--trades", o.dTradesPerSymbol,
                          "trades per symbol per simulated second, on average"),
           0.0, 1000.0);
    Whole(w,
          app.add_option("--reclaim", o.nReclaimSeconds,
                         "simulated seconds between ReclaimPoolStockKey calls (0: never)"),
          0, 1000000);
}

// A refusal in the simulator's own words, with the pointer to --help that CLI11 gives with
// its own.
ParsedCommandLine Refused(const std::string& why) {
    ParsedCommandLine parsed;
    parsed.nExit = kExitUsage;
    parsed.strErr = why + "\nRun with --help for more information.\n";
    return parsed;
}

// What CLI11 prints for an error it found: --help and --version end here too, with 0; every
// other error is the command line's.
ParsedCommandLine Exited(const CLI::App& app, const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    ParsedCommandLine parsed;
    parsed.nExit = app.exit(error, out, err) == 0 ? kExitPassed : kExitUsage;
    parsed.strOut = out.str();
    parsed.strErr = err.str();
    return parsed;
}

// What CLI11 cannot say itself: options that only mean something together.
std::string Conflict(const SimCommand& c, bool maximaGiven) {
    const bool symbolSweep = !c.vecSymbolCounts.empty();
    if (c.bSweep && symbolSweep)
        return "--sweep and --sweep-symbols each run a sweep of their own: choose one";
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
    app.option_defaults()->always_capture_default();
    app.set_version_flag("--version", std::string("ziDadazAru2-sim ") + SimVersion());
    app.footer(kFooter);
    Wants wants;
    AddSessionOptions(app, wants, c.options);
    app.add_flag("--json", c.bJson, "write the report as JSON on standard output");
    app.add_flag("--sweep", c.bSweep, "run the same session for each maximum in --maxima");
    CLI::Option* maximaOption = WholeList(wants,
                                          app.add_option("--maxima", maxima,
                                                         "with --sweep: maxima of the unused "
                                                         "store (-1: no limit; a maximum given "
                                                         "twice runs once)"),
                                          -1, 1000000);
    WholeList(wants,
              app.add_option("--sweep-symbols", c.vecSymbolCounts,
                             "run the same session for each market size, e.g. 1000,10000,100000"),
              1, 1000000)
        ->option_text("N,N,...");
    CLI::Option* plotOption =
        app.add_option("--plot", c.strPlot,
                       "with --sweep or --sweep-symbols: write the sweep as an SVG chart to FILE")
            ->option_text("FILE");
    wants[plotOption] = "a file name";

    try {
        app.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch& error) {
        const std::string missing = MissingValue(app, wants, argc, argv);
        if (missing.empty())
            return Exited(app, error);
        return Refused(missing);
    } catch (const CLI::ParseError& error) {
        return Exited(app, error);
    }
    const std::string conflict = Conflict(c, maximaOption->count() > 0);
    if (!conflict.empty())
        return Refused(conflict);
    c.vecMaxima = Distinct(maxima);
    c.vecSymbolCounts = Distinct(c.vecSymbolCounts);
    parsed.bRun = true;
    return parsed;
}

} // namespace zisim
