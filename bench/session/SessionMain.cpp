// ziDadazAru2-session-bench: the simulator's default session run twice in one process, once
// through the pool and its stock keys and once by the leanest host that makes the same
// service calls without the library (CLeanHost), each over a service and a market of its
// own, the two advanced in turn one simulated second at a time, so that both meet the same
// load and each runs beside the other's windows, service and market. It prints each side's
// time, allocations and spans per window open and per tick record, its binds and its calls
// into the service and the format helper, in all and by operation inside the spans of each
// kind, as JSON; scripts/bench judges them. It fails when the two sides' markets differ or
// when their service calls inside the spans of a kind differ in any operation.
//
// usage: ziDadazAru2-session-bench [--symbols N] [--minutes N] [--count open|tick lib|base]
//   --count  one side alone, its instructions collected under callgrind inside the spans of
//            one kind (run with --collect-atstart=no); no times
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/session/LeanHost.h"
#include "bench/session/SessionMeter.h"
#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "proxy/ProxyRecord.h"
#include "sim/session/Simulator.h"

namespace {

struct Side {
    const char* name;
    zimem::CMemService service;
    CSessionMeter meter;
    std::unique_ptr<zisim::CSimulator> simulator;
};

long ServiceCalls(const zimem::CMemService& service, const zimem::CMemFormatHelper& format) {
    long total = format.Calls();
    for (int op = 0; op < zimem::kOpCount; ++op)
        total += service.Calls(static_cast<zimem::Op>(op));
    return total;
}

void Make(Side& side, const zisim::SimOptions& options, bool lean) {
    if (lean)
        side.simulator.reset(new zisim::CSimulator(
            side.service, options,
            [&options](const zisim::HostParts& parts) {
                return std::make_unique<CLeanHost>(parts, options.nMaxUnused);
            },
            &side.meter));
    else
        side.simulator.reset(new zisim::CSimulator(side.service, options, &side.meter));
}

// Service calls by operation as a JSON object, `calls` giving each operation's.
template <class Calls> std::string OpCalls(Calls calls) {
    std::string text = "{";
    for (int op = 0; op < zimem::kOpCount; ++op) {
        const zimem::Op which = static_cast<zimem::Op>(op);
        text += (op ? ", \"" : "\"") + std::string(zimem::OpName(which)) +
                "\": " + std::to_string(calls(which));
    }
    return text + "}";
}

// Whether both sides made the same service calls inside their spans of each kind.
bool SameSpanCalls(const Side& a, const Side& b) {
    for (zisim::Span span : {zisim::Span::Open, zisim::Span::Tick}) {
        for (int op = 0; op < zimem::kOpCount; ++op) {
            const zimem::Op which = static_cast<zimem::Op>(op);
            if (a.meter.Calls(span, which) != b.meter.Calls(span, which))
                return false;
        }
    }
    return true;
}

// One side's figures as a JSON object; false when its session did not hold its promises.
bool Print(Side& side, const zisim::SimReport& report, bool last) {
    const zisim::FrontEndFigures& f = report.frontEnd;
    const double opens = static_cast<double>(f.nWindowOpens);
    const double records = static_cast<double>(f.nRecordsSent);
    const auto inSpans = [&side](zisim::Span span) {
        return OpCalls([&](zimem::Op op) { return side.meter.Calls(span, op); });
    };
    const bool balanced = report.ledger.nOutstandingAfter == 0 && report.ledger.vecFaults.empty() &&
                          report.pool.nDisagreements == 0;
    std::printf(
        "  \"%s\": {\"opens\": %ld, \"records\": %ld, \"open_ns\": %.2f, \"tick_ns\": %.3f, "
        "\"open_spans\": %ld, \"tick_spans\": %ld, "
        "\"allocs_per_open\": %.4f, \"allocs_per_record\": %.4f, \"binds\": %ld, \"reused\": %ld, "
        "\"service_calls\": %ld, \"format_calls\": %ld, \"service_ops\": %s, "
        "\"open_ops\": %s, \"tick_ops\": %s, \"market_records\": %ld, \"balanced\": %s}%s\n",
        side.name, f.nWindowOpens, f.nRecordsSent, 1e9 * f.dOpenSeconds / opens,
        1e9 * f.dTickSeconds / records, side.meter.Spans(zisim::Span::Open),
        side.meter.Spans(zisim::Span::Tick), side.meter.Allocations(zisim::Span::Open) / opens,
        side.meter.Allocations(zisim::Span::Tick) / records,
        side.service.Calls(zimem::Op::GetStockKey), report.pool.nReused,
        ServiceCalls(side.service, side.simulator->Format()), side.simulator->Format().Calls(),
        OpCalls([&side](zimem::Op op) { return side.service.Calls(op); }).c_str(),
        inSpans(zisim::Span::Open).c_str(), inSpans(zisim::Span::Tick).c_str(),
        report.market.nRecords, balanced ? "true" : "false", last ? "" : ",");
    return balanced;
}

int Fail(const char* what) {
    std::fprintf(stderr, "ziDadazAru2-session-bench: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    zisim::SimOptions options;
    const char* counted = nullptr;
    const char* countedSide = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--symbols") && more)
            options.nSymbols = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--minutes") && more)
            options.nMinutes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--count") && i + 2 < argc) {
            counted = argv[++i];
            countedSide = argv[++i];
        } else
            return Fail("usage: [--symbols N] [--minutes N] [--count open|tick lib|base]");
    }
    Side sides[2] = {{"library", {}, {}, {}}, {"lean_host", {}, {}, {}}};
    int first = 0;
    int end = 2;
    if (counted) {
        const zisim::Span span =
            std::strcmp(counted, "open") ? zisim::Span::Tick : zisim::Span::Open;
        first = std::strcmp(countedSide, "lib") ? 1 : 0;
        end = first + 1;
        sides[first].meter = CSessionMeter(span);
    } else {
        for (Side& side : sides)
            side.meter.CountCalls(&side.service);
    }
    for (int i = first; i < end; ++i)
        Make(sides[i], options, i == 1);
    for (int i = first; i < end; ++i)
        sides[i].simulator->Start();
    for (bool stepped = true; stepped;) {
        stepped = false;
        for (int i = first; i < end; ++i)
            stepped = sides[i].simulator->Step() || stepped;
    }
    zisim::SimReport reports[2];
    for (int i = first; i < end; ++i)
        reports[i] = sides[i].simulator->Finish();
    std::printf("{\n  \"symbols\": %d, \"minutes\": %d, \"lists_left\": %zu,\n", options.nSymbols,
                options.nMinutes, zqproxy::Lists().size());
    bool held = zqproxy::Lists().empty();
    for (int i = first; i < end; ++i)
        held = Print(sides[i], reports[i], i + 1 == end) && held;
    std::printf("}\n");
    if (end - first == 2 && (reports[0].market.nRecords != reports[1].market.nRecords ||
                             reports[0].market.nTrades != reports[1].market.nTrades))
        return Fail("the two sides' markets differ");
    if (end - first == 2 && !SameSpanCalls(sides[0], sides[1]))
        return Fail("the two sides' service calls inside their spans differ");
    return held ? 0 : 1;
}
