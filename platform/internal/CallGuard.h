// CCallGuard: the library's rule for calls from inside a call, in one place. A guard marks
// one call of an object under way for as long as it lives, on that object's count of calls
// under way; Refused() tells that another call was under way already, so that this one comes
// from inside it (through a service callback), where a change would pull a walk's or a
// binding's books from under it: such a call does nothing and gives its failure result.
// Every entry point that changes books opens with one:
//
//     CCallGuard call(m_nCallsUnderWay, this, __func__);
//     if (call.Refused())
//         return false;
//
// A stock key counts its own calls; a pool manager counts in its unused store, the one
// object that its copies share with it (and with it its entries), so that a call of any of
// them refuses changes through all of them. In a checked build the guard also names the call
// (CCallTrace): destroying the object under it, or calling it from a second thread at once,
// stops there. Internal to the library: not installed.
#pragma once

#include "platform/internal/CallTrace.h"

class CCallGuard {
public:
    CCallGuard(int& calls, const void* object, const char* name) noexcept
        : m_calls(calls), m_bRefused(calls != 0), m_trace(object, &calls, name) {
        ++m_calls;
    }
    ~CCallGuard() { --m_calls; }
    CCallGuard(const CCallGuard&) = delete;
    CCallGuard& operator=(const CCallGuard&) = delete;

    // Whether another call of the object was under way when this one began.
    bool Refused() const noexcept { return m_bRefused; }

    // Runs `call`, one of the object's own entry points, as though no call were under way,
    // so that it is not refused; it marks its own call in turn.
    template <typename Call> auto Nested(Call call) -> decltype(call()) {
        struct Restore {
            int& calls;
            int saved;
            ~Restore() { calls = saved; }
        } restore{m_calls, m_calls};
        m_calls = 0;
        return call();
    }

private:
    int& m_calls;
    bool m_bRefused;
    CCallTrace m_trace;
};
