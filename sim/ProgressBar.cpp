/*
 * Draws a one-line progress bar on stderr, by default only when that is a terminal. Update decides
 * whether a redraw is due, Draw writes over the line after a carriage return, and Finish, which
 * the destructor also calls, blanks it.
 */
#include "sim/ProgressBar.h"

#include <cstdio>

#include <fmt/format.h>
#include <unistd.h>

namespace zisim {

namespace {

const int kBarWidth = 32;
const auto kRedrawEvery = std::chrono::milliseconds(50);

} // namespace

CProgressBar::CProgressBar() : CProgressBar(isatty(STDERR_FILENO) != 0) {}

CProgressBar::CProgressBar(bool enabled)
    : m_bEnabled(enabled), m_bDrawn(false), m_nLastPermille(-1) {}

CProgressBar::~CProgressBar() {
    Finish();
}

void CProgressBar::SetLabel(const std::string& label) {
    m_strLabel = label;
    m_nLastPermille = -1;
}

void CProgressBar::Update(long done, long total) {
    if (!m_bEnabled || total <= 0)
        return;
    const int permille = static_cast<int>(1000 * done / total);
    const auto now = std::chrono::steady_clock::now();
    // Skips an unchanged permille and redraws within 50 ms of the last, but done == total passes
    // the time limit so that the full bar is shown.
    if (permille == m_nLastPermille ||
        (m_bDrawn && now - m_lastDraw < kRedrawEvery && done < total))
        return;
    m_nLastPermille = permille;
    m_lastDraw = now;
    Draw(done, total);
}

void CProgressBar::Draw(long done, long total) {
    const int filled = static_cast<int>(kBarWidth * done / total);
    fmt::print(stderr, "\r{} [{}{}] {:5.1f}%", m_strLabel, std::string(filled, '#'),
               std::string(kBarWidth - filled, '.'), 100.0 * done / total);
    std::fflush(stderr);
    m_bDrawn = true;
}

void CProgressBar::Finish() {
    if (!m_bDrawn)
        return;
    // Draw writes 10 characters besides the label and the bar (brackets, spaces, the percentage 5
    // wide and its sign), so 12 more cover the line.
    fmt::print(stderr, "\r{}\r", std::string(m_strLabel.size() + kBarWidth + 12, ' '));
    std::fflush(stderr);
    m_bDrawn = false;
    m_nLastPermille = -1;
}

} // namespace zisim
