#include "platform/CallTrace.h"

#if !defined(NDEBUG)

#include <cstdio>
#include <cstdlib>

namespace {

// The innermost call under way on this thread: the calls of one object come from one thread
// at a time, so a destruction on this thread is all a trace of this thread needs to see.
thread_local CCallTrace* t_pInnermost = nullptr;

} // namespace

CCallTrace::CCallTrace(const void* object, const char* call) noexcept
    : m_pObject(object), m_pszCall(call), m_pOuter(t_pInnermost) {
    t_pInnermost = this;
}

CCallTrace::~CCallTrace() {
    t_pInnermost = m_pOuter;
}

void CCallTrace::ExpectNoCallOf(const void* object, const char* destroyed) noexcept {
    for (const CCallTrace* trace = t_pInnermost; trace; trace = trace->m_pOuter) {
        if (trace->m_pObject != object)
            continue;
        std::fprintf(stderr,
                     "ziDadazAru2: %s destroyed from inside its own call %s (a callback under "
                     "it); that call would go on in freed memory. Destroy it after the call "
                     "returns.\n",
                     destroyed, trace->m_pszCall);
        std::abort();
    }
}

#endif
