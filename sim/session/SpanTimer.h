// CSpanTimer: the wall time of one of the library's timed calls in a session (a window open
// or a tick notification), added to a total when it ends. A meter, where the caller has one,
// hears each span begin and end: a benchmark counts its allocations or its instructions there.
// Owns the moment it began; the total and the meter are borrowed.
#pragma once

#include <chrono>

namespace zisim {

enum class Span { Open, Tick };

class ISpanMeter {
public:
    virtual ~ISpanMeter() = default;
    // False: the span is counted, not timed (under callgrind the clock's own instructions
    // would be counted with it).
    virtual bool Begin(Span span) = 0;
    virtual void End(Span span) = 0;
};

class CSpanTimer {
public:
    CSpanTimer(double& seconds, ISpanMeter* meter, Span span)
        : m_seconds(seconds), m_pMeter(meter), m_span(span),
          m_bTimed(!meter || meter->Begin(span)) {
        if (m_bTimed)
            m_start = std::chrono::steady_clock::now();
    }
    ~CSpanTimer() {
        if (m_bTimed)
            m_seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        if (m_pMeter)
            m_pMeter->End(m_span);
    }
    CSpanTimer(const CSpanTimer&) = delete;
    CSpanTimer& operator=(const CSpanTimer&) = delete;

private:
    double& m_seconds;
    ISpanMeter* m_pMeter;
    Span m_span;
    bool m_bTimed;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace zisim
