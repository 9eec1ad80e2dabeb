/*
 * Draws a progress line over itself on standard error by starting each redraw with a carriage
 * return. Update decides whether a redraw is due, Line composes the text to fit the columns, and
 * Draw writes it and records the widest line so that Finish can blank it. The destructor also
 * calls Finish, which does nothing when no bar is on screen.
 */
#include "sim/report/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>
#include <unistd.h>

#include "sim/report/TextLayout.h"

namespace zisim {

namespace {

const int kBarWidth = 32;
const int kMinBarWidth = 10;
const auto kRedrawEvery = std::chrono::milliseconds(50);

} // namespace

CProgressBar::CProgressBar()
    : CProgressBar(isatty(STDERR_FILENO) != 0, TerminalColumns(STDERR_FILENO)) {}

CProgressBar::CProgressBar(bool enabled, int columns)
    : m_bEnabled(enabled), m_nColumns(columns > 0 ? columns : 80), m_nDrawnWidth(0),
      m_bDrawn(false), m_nLastPermille(-1) {}

CProgressBar::~CProgressBar() {
    Finish();
}

void CProgressBar::SetLabel(const std::string& label) {
    m_strLabel = label;
    // An unchanged share no longer suppresses the redraw, so the new label can appear; the 50 ms
    // limit still applies.
    m_nLastPermille = -1;
}

void CProgressBar::Update(long done, long total) {
    if (!m_bEnabled || total <= 0)
        return;
    const int permille = static_cast<int>(1000 * done / total);
    const auto now = std::chrono::steady_clock::now();
    // Reaching the total bypasses the time limit, so the full bar is shown.
    if (permille == m_nLastPermille ||
        (m_bDrawn && now - m_lastDraw < kRedrawEvery && done < total))
        return;
    m_nLastPermille = permille;
    m_lastDraw = now;
    Draw(done, total);
}

std::string CProgressBar::Line(long done, long total) const {
    // The last column stays free: a terminal that wraps there would scroll on every redraw.
    const int room = m_nColumns - 1;
    const std::string share = fmt::format(" {:5.1f}%", total > 0 ? 100.0 * done / total : 0.0);
    std::string label = m_strLabel;
    // The 3 covers the two brackets and the space after the label. With 40 columns, a 20-column
    // label and a 7-column share, 39 - 20 - 3 - 7 leaves 9, below the minimum, so the bar becomes
    // 10 and the label is cut to 19.
    int bar = std::min(kBarWidth, room - TextColumns(label) - 3 - TextColumns(share));
    if (bar < kMinBarWidth) {
        bar = std::max(0, std::min(kMinBarWidth, room - 3 - TextColumns(share)));
        const int keep = room - bar - 3 - TextColumns(share);
        label = keep > 0 ? label.substr(0, static_cast<std::size_t>(keep)) : std::string();
    }
    const int filled = total > 0 ? static_cast<int>(bar * done / total) : 0;
    std::string line = label.empty() ? std::string() : label + " ";
    line += "[" + std::string(filled, '#') + std::string(bar - filled, '.') + "]" + share;
    return line;
}

void CProgressBar::Draw(long done, long total) {
    const std::string line = Line(done, total);
    fmt::print(stderr, "\r{}", line);
    std::fflush(stderr);
    m_nDrawnWidth = std::max(m_nDrawnWidth, static_cast<std::size_t>(TextColumns(line)));
    m_bDrawn = true;
}

void CProgressBar::Finish() {
    if (!m_bDrawn)
        return;
    fmt::print(stderr, "\r{}\r", std::string(m_nDrawnWidth, ' '));
    std::fflush(stderr);
    m_bDrawn = false;
    m_nLastPermille = -1;
}

} // namespace zisim
