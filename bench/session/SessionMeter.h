// CSessionMeter: what one side's timed calls in a session cost besides time: the spans of
// each kind and the heap allocations inside them (through the program's counting operator
// new). Made to count instructions, it times nothing and has callgrind collect inside the
// spans of one kind alone (the program runs with collection off at the start). Given the
// side's service, it also counts the service calls inside the spans, by operation, read
// before each span's clock starts and after it stops.
//
// Owns only its counts; the service is borrowed.
#pragma once

#include "memservice/MemOp.h"
#include "sim/session/SpanTimer.h"

namespace zimem {
class CMemService;
}

class CSessionMeter : public zisim::ISpanMeter {
public:
    CSessionMeter() = default;
    // Collects the instructions of `span`'s calls under callgrind, timing none.
    explicit CSessionMeter(zisim::Span span);

    void CountCalls(const zimem::CMemService* service) { m_pService = service; }

    bool Begin(zisim::Span span) override;
    void End(zisim::Span span) override;

    long Spans(zisim::Span span) const { return m_aSpans[Index(span)]; }
    long Allocations(zisim::Span span) const { return m_aAllocations[Index(span)]; }
    long Calls(zisim::Span span, zimem::Op op) const {
        return m_aCalls[Index(span)][static_cast<int>(op)];
    }

private:
    static int Index(zisim::Span span) { return span == zisim::Span::Open ? 0 : 1; }

    bool m_bCounting = false;
    zisim::Span m_counted = zisim::Span::Open;
    long m_nAllocationsAtBegin = 0;
    long m_aSpans[2] = {0, 0};
    long m_aAllocations[2] = {0, 0};
    const zimem::CMemService* m_pService = nullptr;
    long m_aCallsAtBegin[zimem::kOpCount] = {};
    long m_aCalls[2][zimem::kOpCount] = {};
};
