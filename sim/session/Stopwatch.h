// CStopwatch: the wall time since it was made, for the figures of the report. Owns only the
// moment it was made.
#pragma once

#include <chrono>

namespace zisim {

class CStopwatch {
public:
    CStopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

} // namespace zisim
