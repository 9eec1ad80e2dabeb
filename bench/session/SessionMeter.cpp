/*
 * Brackets each span between Begin and End: Begin takes the running allocation count and, given a
 * service, its per-operation call counts, and End adds the differences to the totals of that
 * span's kind. One set of starting counts serves both kinds, so a span must end before the next
 * begins.
 */
#include "bench/session/SessionMeter.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZI_SESSION_CALLGRIND 1
#endif
#endif

#include "memservice/MemService.h"
#include "testsupport/AllocationHook.h"

CSessionMeter::CSessionMeter(zisim::Span span) : m_bCounting(true), m_counted(span) {}

bool CSessionMeter::Begin(zisim::Span span) {
#if defined(ZI_SESSION_CALLGRIND)
    if (m_bCounting && span == m_counted)
        CALLGRIND_TOGGLE_COLLECT;
#endif
    if (m_pService) {
        for (int op = 0; op < zimem::kOpCount; ++op)
            m_aCallsAtBegin[op] = m_pService->Calls(static_cast<zimem::Op>(op));
    }
    m_nAllocationsAtBegin = zitest::CAllocationHook::Count();
    return !m_bCounting;
}

void CSessionMeter::End(zisim::Span span) {
    // Read first here and last in Begin, so that anything allocated while reading the service's
    // counts stays out of the difference.
    m_aAllocations[Index(span)] += zitest::CAllocationHook::Count() - m_nAllocationsAtBegin;
    ++m_aSpans[Index(span)];
    if (m_pService) {
        for (int op = 0; op < zimem::kOpCount; ++op)
            m_aCalls[Index(span)][op] +=
                m_pService->Calls(static_cast<zimem::Op>(op)) - m_aCallsAtBegin[op];
    }
#if defined(ZI_SESSION_CALLGRIND)
    if (m_bCounting && span == m_counted)
        CALLGRIND_TOGGLE_COLLECT;
#endif
}
