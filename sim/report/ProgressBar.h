// CProgressBar: a one-line bar on standard error while a long run works, redrawn in place at
// most every 50 ms, within the terminal's width (the bar narrows, then the label is cut). It
// draws only when standard error is a terminal, so logs and pipes get nothing. Owns its
// label and timing; Update and Finish write to standard error.
#pragma once

#include <chrono>
#include <string>

namespace zisim {

class CProgressBar {
public:
    // Enabled when standard error is a terminal.
    CProgressBar();
    // `columns`: the width to draw within.
    explicit CProgressBar(bool enabled, int columns = 80);
    ~CProgressBar();

    bool Enabled() const { return m_bEnabled; }
    void SetLabel(const std::string& label);
    void Update(long done, long total);
    // Erases the bar.
    void Finish();
    // The line Update draws for `done` of `total`, without the carriage return.
    std::string Line(long done, long total) const;

private:
    void Draw(long done, long total);

    bool m_bEnabled;
    int m_nColumns;
    std::size_t m_nDrawnWidth;
    bool m_bDrawn;
    std::string m_strLabel;
    int m_nLastPermille;
    std::chrono::steady_clock::time_point m_lastDraw;
};

} // namespace zisim
