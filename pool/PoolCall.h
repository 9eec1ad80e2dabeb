// CPoolCall: marks a call of a pool manager under way for as long as it lives, on the count
// that the managers sharing one unused store share (copies of one another share it, and
// their entries). A manager's calls that change its books refuse while the count is not
// zero: then they can only come from inside a service or proxy call that one of those
// managers is making, where a change would pull the registry from under its walk.
#pragma once

#include "platform/CallTrace.h"

class CPoolCall {
public:
    // Marks `name`, a call of `manager`, under way (the name kept in a debug build only).
    CPoolCall(int& calls, const void* manager, const char* name) noexcept
        : m_calls(calls), m_trace(manager, name) {
        ++m_calls;
    }
    ~CPoolCall() { --m_calls; }
    CPoolCall(const CPoolCall&) = delete;
    CPoolCall& operator=(const CPoolCall&) = delete;

    // Runs `call`, one of the manager's own members, as though no call were under way, so
    // that it is not refused; it marks its own call in turn.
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
    CCallTrace m_trace;
};
