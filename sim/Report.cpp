/*
 * Turns the figures of one run into a verdict, a text for people and a JSON object for programs.
 * Passed gives the verdict that both outputs carry. Text appends its lines to one string and wraps
 * it at the end, while Json writes the raw numbers under fixed keys. Text leaves out operations
 * without calls and shortens the rates; Json keeps both in full. These methods only read the
 * report, so they can be called in any order.
 */
#include "sim/Report.h"

#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "sim/NumberFormat.h"
#include "sim/TextLayout.h"

namespace zisim {

namespace {

// A negative maximum means no limit, as in the pool model; 0 is a real maximum and prints as "0".
std::string MaximumText(int maximum) {
    return maximum < 0 ? std::string("no limit") : Grouped(maximum);
}

// Only 1 takes the singular; 0 gives "0 simulated minutes".
std::string Minutes(int minutes) {
    return fmt::format("{} simulated minute{}", Grouped(minutes), minutes == 1 ? "" : "s");
}

// Without window opens there is no rate to give, so a phrase takes its place in the line.
std::string BindsPerOpens(const SimReport& r) {
    if (r.nWindowOpens == 0)
        return "no window opens to weigh them against";
    return fmt::format("{:.1f} per 1,000 window opens", r.BindsPerThousandOpens());
}

std::string MemoryLine(const HeapFigures& m) {
    std::string line = fmt::format("memory            {} resident at most", Bytes(m.nPeakResident));
    // Without a heap measurement the line ends after the resident peak, since the heap figures
    // have nothing behind them.
    if (!m.bMeasured)
        return line + " (heap not measured)\n";
    return line + fmt::format("; heap {} at most: the service {}, the library {}, the "
                              "simulator {}\n",
                              Bytes(m.nPeakTotal),
                              Bytes(m.aPeak[static_cast<int>(HeapAccount::Service)]),
                              Bytes(m.aPeak[static_cast<int>(HeapAccount::Library)]),
                              Bytes(m.aPeak[static_cast<int>(HeapAccount::Simulator)]));
}

} // namespace

// All four conditions must hold: one reference outstanding, one fault, one disagreement or one
// list left at the proxy fails the run. Disagreements are judged by their count, not by the notes
// in vecDisagreements.
bool SimReport::Passed() const {
    return nOutstandingAfter == 0 && vecFaults.empty() && nDisagreements == 0 &&
           nProxyListsLeft == 0;
}

std::string SimReport::Text(int width) const {
    const SimOptions& o = options;
    std::string out;
    // The iterator holds only a pointer to out, so it stays valid when the string grows and when
    // the memory line is appended directly between the format_to calls.
    auto line = std::back_inserter(out);
    fmt::format_to(line,
                   "ziDadazAru2-sim: {} symbols, {} windows, {} watchlists of {}, churn {}/s, "
                   "keep share {}, recall {}, {}, seed {}, unused store maximum {}\n",
                   Grouped(o.nSymbols), Grouped(o.nWindows), Grouped(o.nLists),
                   Grouped(o.nListSize), GroupedDecimal(o.dChurn), o.dKeepShare, o.dRecall,
                   Minutes(o.nMinutes), o.nSeed, MaximumText(o.nMaxUnused));
    fmt::format_to(line, "wall time {:.2f} s for {} simulated seconds, after {} s of set-up\n",
                   dWallSeconds, Grouped(nSimulatedSeconds), ShortSeconds(dSetupSeconds));
    out += MemoryLine(memory) + "\n";

    // The 28 columns match the rows below, which use two spaces and 26 columns.
    fmt::format_to(line, "{:<28} {:>12} {:>12}\n", "operation", "calls", "empty");
    // Walks the enum by number, so the SimOp values must run from 0 to kSimOpCount - 1 without
    // gaps.
    for (int i = 0; i < kSimOpCount; ++i) {
        const SimOp op = static_cast<SimOp>(i);
        if (ops.Calls(op) == 0)
            continue;
        fmt::format_to(line, "  {:<26} {:>12} {:>12}\n", SimOpName(op), Grouped(ops.Calls(op)),
                       Grouped(ops.Empty(op)));
    }
    fmt::format_to(line, "  {:<26} {:>12}\n", "all", Grouped(ops.Total()));
    fmt::format_to(line, "  (empty: the call gave false, null, or a missing value)\n\n");

    fmt::format_to(line, "windows           {} opened, {} closed\n", Grouped(nWindowOpens),
                   Grouped(nWindowCloses));
    fmt::format_to(line, "market            {} trades, {} tick records\n", Grouped(nTrades),
                   Grouped(nMarketRecords));
    // Both rates lose their fraction: 1,000 records applied in 300 simulated seconds give 3 here
    // and about 3.33 in Json. With no simulated seconds the second rate is 0 instead of a division
    // by zero.
    fmt::format_to(line,
                   "tick records      {} handed to stock keys, {} applied: {} per second of "
                   "wall time, {} per simulated second\n",
                   Grouped(nRecordsSent), Grouped(nRecordsApplied),
                   Grouped(static_cast<long long>(RecordsPerSecond())),
                   Grouped(nSimulatedSeconds ? nRecordsApplied / nSimulatedSeconds : 0));
    fmt::format_to(line,
                   "library time      {:.2f} µs per window open, {:.1f} ns per tick record "
                   "handed to a stock key\n",
                   MicrosecondsPerOpen(), NanosecondsPerRecord());
    fmt::format_to(line, "stock keys        {} requested from the pool\n", Grouped(nRequested));
    // Passed does not itself compare the two counts; they stand side by side for the reader.
    fmt::format_to(line, "  bound           {} (GetStockKey calls; the service counted {}), {}\n",
                   Grouped(nBound), Grouped(nServiceBinds), BindsPerOpens(*this));
    // ReusedShare is a fraction: 0.25 prints as 25.0% here and stays 0.25 in Json.
    fmt::format_to(line, "  taken back      {} from the unused store: {:.1f}% of requests\n",
                   Grouped(nReused), 100.0 * ReusedShare());
    fmt::format_to(line, "  renewed         {} by service-wide messages\n", Grouped(nRenewals));
    fmt::format_to(line,
                   "peaks             {} stock keys alive, {} service references "
                   "outstanding ({} handed out in all)\n",
                   Grouped(nPeakAlive), Grouped(nPeakOutstanding), Grouped(nAcquisitions));
    fmt::format_to(line,
                   "after tear-down   {} references outstanding, {} faults, {} disagreements, "
                   "{} lists left at the proxy\n",
                   Grouped(nOutstandingAfter), vecFaults.size(), Grouped(nDisagreements),
                   nProxyListsLeft);
    for (const std::string& fault : vecFaults)
        fmt::format_to(line, "  fault: {}\n", fault);
    for (const std::string& note : vecDisagreements)
        fmt::format_to(line, "  disagreement: {}\n", note);
    fmt::format_to(line, "result            {}\n", Passed() ? "PASS" : "FAIL");
    // Wrapping comes last, on the whole text, so the lines above are built without regard to the
    // width.
    return WrapLines(out, width);
}

// The ordered_json type keeps keys in the order of insertion, where plain nlohmann::json would
// sort them.
nlohmann::ordered_json SimReport::Json() const {
    using nlohmann::ordered_json;
    const SimOptions& o = options;
    ordered_json json;
    // A braced list whose entries are all pairs starting with a string becomes an object; one
    // entry of another form would turn the whole list into an array.
    json["options"] = {{"symbols", o.nSymbols},
                       {"windows", o.nWindows},
                       {"churn_per_second", o.dChurn},
                       {"keep_share", o.dKeepShare},
                       {"recall", o.dRecall},
                       {"minutes", o.nMinutes},
                       {"day_minutes", o.nDayMinutes},
                       {"seed", o.nSeed},
                       {"max_unused", o.nMaxUnused},
                       {"watchlists", o.nLists},
                       {"watchlist_size", o.nListSize},
                       {"zipf_exponent", o.dZipfExponent},
                       {"trades_per_symbol_second", o.dTradesPerSymbol},
                       {"reclaim_seconds", o.nReclaimSeconds}};
    json["simulated_seconds"] = nSimulatedSeconds;
    json["setup_seconds"] = dSetupSeconds;
    json["wall_seconds"] = dWallSeconds;
    const auto account = [this](HeapAccount which) {
        return memory.aPeak[static_cast<int>(which)];
    };
    // The heap peaks are written even when heap_measured is false, so a reader of the JSON must
    // look at that flag first.
    json["memory"] = {{"heap_measured", memory.bMeasured},
                      {"peak_resident_bytes", memory.nPeakResident},
                      {"peak_heap_bytes", memory.nPeakTotal},
                      {"peak_service_bytes", account(HeapAccount::Service)},
                      {"peak_library_bytes", account(HeapAccount::Library)},
                      {"peak_simulator_bytes", account(HeapAccount::Simulator)}};
    ordered_json operations = ordered_json::object();
    // Every operation gets an entry, even with 0 calls, so the set of keys does not vary from run
    // to run.
    for (int i = 0; i < kSimOpCount; ++i) {
        const SimOp op = static_cast<SimOp>(i);
        operations[SimOpName(op)] = {{"calls", ops.Calls(op)}, {"empty", ops.Empty(op)}};
    }
    json["operations"] = operations;
    json["windows"] = {{"opened", nWindowOpens}, {"closed", nWindowCloses}};
    json["market"] = {{"trades", nTrades}, {"tick_records", nMarketRecords}};
    json["tick_records"] = {
        {"sent", nRecordsSent},
        {"applied", nRecordsApplied},
        {"applied_per_second", RecordsPerSecond()},
        {"applied_per_simulated_second",
         nSimulatedSeconds ? static_cast<double>(nRecordsApplied) / nSimulatedSeconds : 0.0}};
    json["library_time"] = {{"window_opens_seconds", dOpenSeconds},
                            {"tick_notifications_seconds", dTickSeconds},
                            {"microseconds_per_window_open", MicrosecondsPerOpen()},
                            {"nanoseconds_per_tick_record", NanosecondsPerRecord()}};
    json["stock_keys"] = {{"requested", nRequested},
                          {"bound", nBound},
                          {"service_get_stock_key_calls", nServiceBinds},
                          {"reused", nReused},
                          {"reused_share", ReusedShare()},
                          {"binds_per_1000_window_opens", BindsPerThousandOpens()},
                          {"renewed", nRenewals}};
    json["peaks"] = {{"stock_keys_alive", nPeakAlive},
                     {"references_outstanding", nPeakOutstanding}};
    json["references_handed_out"] = nAcquisitions;
    // The counts and the fault list here are what Passed reads, so they explain a false "passed";
    // the disagreement notes only add detail.
    json["after_teardown"] = {{"references_outstanding", nOutstandingAfter},
                              {"faults", vecFaults},
                              {"disagreements", nDisagreements},
                              {"disagreement_notes", vecDisagreements},
                              {"proxy_lists_left", nProxyListsLeft}};
    json["passed"] = Passed();
    return json;
}

} // namespace zisim
