/*
 * Turns a finished SimReport into readable text or into JSON, without changing it. ReportText
 * appends its sections to one string in the plain layout, using the small helpers above it for
 * phrases that depend on a value, and wraps the whole string as its last step. ReportJson builds
 * an ordered object from the same report, keeping numbers unformatted and adding some options that
 * the text leaves out. Both guard the rates they divide themselves against a session of zero
 * simulated seconds.
 */
#include "sim/report/ReportOutput.h"

#include <iterator>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "sim/report/TextLayout.h"
#include "sim/session/NumberFormat.h"

namespace zisim {

namespace {

// A negative maximum means no limit, while 0 is a real maximum and is printed as a number.
std::string MaximumText(int maximum) {
    return maximum < 0 ? std::string("no limit") : Grouped(maximum);
}

std::string Minutes(int minutes) {
    return fmt::format("{} simulated minute{}", Grouped(minutes), minutes == 1 ? "" : "s");
}

// With no window opens a rate has no meaning, so a phrase takes the place of the number in the
// "bound" line.
std::string BindsPerOpens(const SimReport& r) {
    if (r.frontEnd.nWindowOpens == 0)
        return "no window opens to weigh them against";
    return fmt::format("{:.1f} per 1,000 window opens", r.BindsPerThousandOpens());
}

// The resident peak is printed in either case, but the heap peaks only when bMeasured is set, so
// that unmeasured figures are not shown as if they were results. Both paths end in one newline;
// the caller adds the blank line after it.
std::string MemoryLine(const HeapFigures& m) {
    std::string line = fmt::format("memory            {} resident at most", Bytes(m.nPeakResident));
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

std::string ReportText(const SimReport& r, int width) {
    const SimOptions& o = r.options;
    std::string out;
    // The iterator refers to the string itself, not to a position in it, so formatted output and
    // the direct += below can be mixed and still land in order.
    auto line = std::back_inserter(out);
    fmt::format_to(line,
                   "ziDadazAru2-sim: {} symbols, {} windows, {} watchlists of {}, churn {}/s, "
                   "keep share {}, recall {}, {}, seed {}, unused store maximum {}\n",
                   Grouped(o.nSymbols), Grouped(o.nWindows), Grouped(o.nLists),
                   Grouped(o.nListSize), GroupedDecimal(o.dChurn), o.dKeepShare, o.dRecall,
                   Minutes(o.nMinutes), o.nSeed, MaximumText(o.nMaxUnused));
    fmt::format_to(line, "wall time {:.2f} s for {} simulated seconds, after {} s of set-up\n",
                   r.dWallSeconds, Grouped(r.nSimulatedSeconds), ShortSeconds(r.dSetupSeconds));
    out += MemoryLine(r.memory) + "\n";

    fmt::format_to(line, "{:<28} {:>12} {:>12}\n", "operation", "calls", "empty");
    // The loop casts each index to SimOp, so the enum's values must run from 0 to kSimOpCount - 1
    // without gaps for every operation to be reached.
    for (int i = 0; i < kSimOpCount; ++i) {
        const SimOp op = static_cast<SimOp>(i);
        // Operations that were not called would only lengthen the table; the JSON lists them with
        // their zeros.
        if (r.ops.Calls(op) == 0)
            continue;
        // The name field is 26 wide here and 28 in the heading, which makes up for the two-space
        // indent and keeps the number columns aligned.
        fmt::format_to(line, "  {:<26} {:>12} {:>12}\n", SimOpName(op), Grouped(r.ops.Calls(op)),
                       Grouped(r.ops.Empty(op)));
    }
    fmt::format_to(line, "  {:<26} {:>12}\n", "all", Grouped(r.ops.Total()));
    fmt::format_to(line, "  (empty: the call gave false, null, or a missing value)\n\n");

    fmt::format_to(line, "windows           {} opened, {} closed\n",
                   Grouped(r.frontEnd.nWindowOpens), Grouped(r.frontEnd.nWindowCloses));
    fmt::format_to(line, "market            {} trades, {} tick records\n",
                   Grouped(r.market.nTrades), Grouped(r.market.nRecords));
    // The two rates use different clocks: the first divides by real elapsed time and loses its
    // fraction in the cast, the second by simulated time. The conditional gives 0 instead of
    // dividing by zero when no second was simulated.
    fmt::format_to(
        line,
        "tick records      {} handed to stock keys, {} applied: {} per second of "
        "wall time, {} per simulated second\n",
        Grouped(r.frontEnd.nRecordsSent), Grouped(r.frontEnd.nRecordsApplied),
        Grouped(static_cast<long long>(r.RecordsPerSecond())),
        Grouped(r.nSimulatedSeconds ? r.frontEnd.nRecordsApplied / r.nSimulatedSeconds : 0));
    fmt::format_to(line,
                   "library time      {:.2f} µs per window open, {:.1f} ns per tick record "
                   "handed to a stock key\n",
                   r.MicrosecondsPerOpen(), r.NanosecondsPerRecord());
    fmt::format_to(line, "stock keys        {} requested from the pool\n",
                   Grouped(r.pool.nRequested));
    fmt::format_to(line, "  bound           {} (GetStockKey calls; the service counted {}), {}\n",
                   Grouped(r.pool.nBound), Grouped(r.ledger.nServiceBinds), BindsPerOpens(r));
    // ReusedShare is a fraction, so 0.25 is printed as 25.0%; the JSON keeps the fraction.
    fmt::format_to(line, "  taken back      {} from the unused store: {:.1f}% of requests\n",
                   Grouped(r.pool.nReused), 100.0 * r.ReusedShare());
    fmt::format_to(line, "  renewed         {} by service-wide messages\n",
                   Grouped(r.frontEnd.nRenewals));
    fmt::format_to(line,
                   "peaks             {} stock keys alive, {} service references "
                   "outstanding ({} handed out in all)\n",
                   Grouped(r.pool.nPeakAlive), Grouped(r.ledger.nPeakOutstanding),
                   Grouped(r.ledger.nAcquisitions));
    // The number of faults is the length of their list, but disagreements have a counter separate
    // from their notes, so the lines listed below need not add up to that counter.
    fmt::format_to(line,
                   "after tear-down   {} references outstanding, {} faults, {} disagreements, "
                   "{} lists left at the proxy\n",
                   Grouped(r.ledger.nOutstandingAfter), r.ledger.vecFaults.size(),
                   Grouped(r.pool.nDisagreements), r.ledger.nProxyListsLeft);
    for (const std::string& fault : r.ledger.vecFaults)
        fmt::format_to(line, "  fault: {}\n", fault);
    for (const std::string& note : r.pool.vecDisagreements)
        fmt::format_to(line, "  disagreement: {}\n", note);
    fmt::format_to(line, "result            {}\n", r.Passed() ? "PASS" : "FAIL");
    // Wrapping comes last so that every line, the fault and disagreement notes included, gets the
    // same treatment.
    return WrapLines(out, width);
}

// Keys come out in the order they are assigned here, because ordered_json keeps insertion order;
// moving a statement changes the output. A braced list of pairs that each start with a string
// becomes a JSON object.
nlohmann::ordered_json ReportJson(const SimReport& r) {
    using nlohmann::ordered_json;
    const SimOptions& o = r.options;
    ordered_json json;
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
    json["simulated_seconds"] = r.nSimulatedSeconds;
    json["setup_seconds"] = r.dSetupSeconds;
    json["wall_seconds"] = r.dWallSeconds;
    const auto account = [&r](HeapAccount which) {
        return r.memory.aPeak[static_cast<int>(which)];
    };
    json["memory"] = {{"heap_measured", r.memory.bMeasured},
                      {"peak_resident_bytes", r.memory.nPeakResident},
                      {"peak_heap_bytes", r.memory.nPeakTotal},
                      {"peak_service_bytes", account(HeapAccount::Service)},
                      {"peak_library_bytes", account(HeapAccount::Library)},
                      {"peak_simulator_bytes", account(HeapAccount::Simulator)}};
    // Starting from an explicit object makes the result {} rather than null if no operation is
    // added.
    ordered_json operations = ordered_json::object();
    for (int i = 0; i < kSimOpCount; ++i) {
        const SimOp op = static_cast<SimOp>(i);
        operations[SimOpName(op)] = {{"calls", r.ops.Calls(op)}, {"empty", r.ops.Empty(op)}};
    }
    json["operations"] = operations;
    json["windows"] = {{"opened", r.frontEnd.nWindowOpens}, {"closed", r.frontEnd.nWindowCloses}};
    json["market"] = {{"trades", r.market.nTrades}, {"tick_records", r.market.nRecords}};
    // The cast to double keeps the fraction of the simulated rate: 5 records in 2 seconds give
    // 2.5. As in the text, zero simulated seconds give 0.
    json["tick_records"] = {
        {"sent", r.frontEnd.nRecordsSent},
        {"applied", r.frontEnd.nRecordsApplied},
        {"applied_per_second", r.RecordsPerSecond()},
        {"applied_per_simulated_second",
         r.nSimulatedSeconds ? static_cast<double>(r.frontEnd.nRecordsApplied) / r.nSimulatedSeconds
                             : 0.0}};
    json["library_time"] = {{"window_opens_seconds", r.frontEnd.dOpenSeconds},
                            {"tick_notifications_seconds", r.frontEnd.dTickSeconds},
                            {"microseconds_per_window_open", r.MicrosecondsPerOpen()},
                            {"nanoseconds_per_tick_record", r.NanosecondsPerRecord()}};
    json["stock_keys"] = {{"requested", r.pool.nRequested},
                          {"bound", r.pool.nBound},
                          {"service_get_stock_key_calls", r.ledger.nServiceBinds},
                          {"reused", r.pool.nReused},
                          {"reused_share", r.ReusedShare()},
                          {"binds_per_1000_window_opens", r.BindsPerThousandOpens()},
                          {"renewed", r.frontEnd.nRenewals}};
    json["peaks"] = {{"stock_keys_alive", r.pool.nPeakAlive},
                     {"references_outstanding", r.ledger.nPeakOutstanding}};
    json["references_handed_out"] = r.ledger.nAcquisitions;
    // The two vectors become JSON arrays, empty ones when there is nothing to tell, so a reader
    // can rely on the keys being present.
    json["after_teardown"] = {{"references_outstanding", r.ledger.nOutstandingAfter},
                              {"faults", r.ledger.vecFaults},
                              {"disagreements", r.pool.nDisagreements},
                              {"disagreement_notes", r.pool.vecDisagreements},
                              {"proxy_lists_left", r.ledger.nProxyListsLeft}};
    json["passed"] = r.Passed();
    return json;
}

} // namespace zisim
