#include "sim/SweepChart.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "sim/NumberFormat.h"
#include "sim/Sweep.h"

namespace zisim {

namespace {

const double kWidth = 760;
const double kHeight = 440;
const double kLeft = 80;
const double kRight = 90;
const double kTop = 78;
const double kBottom = 70;
const char kBarColour[] = "#4c78a8";
const char kLineColour[] = "#e45756";

// A round axis end above `value` whose step of a fifth is 1, 2 or 5 times a power of ten.
double AxisEnd(double value, double* step) {
    if (value <= 0)
        value = 1;
    const double raw = value / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double nice = 10 * power;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            nice = factor * power;
            break;
        }
    }
    *step = nice;
    return std::ceil(value / nice) * nice;
}

std::string Number(double value) {
    if (std::fabs(value - std::round(value)) < 1e-9)
        return Grouped(static_cast<long long>(std::llround(value)));
    return fmt::format("{:.1f}", value);
}

} // namespace

CSweepChart::CSweepChart(const std::vector<SimReport>& runs) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& run = runs[i];
        m_vecPoints.push_back({CSweep::MaximumLabel(run.options.nMaxUnused),
                               CSweep::SavedPerThousand(runs, i), run.BindsPerThousandOpens(),
                               run.ReusedShare(), run.nPeakAlive});
    }
    if (!runs.empty()) {
        const SimOptions& o = runs.front().options;
        m_strCaption = fmt::format("{} symbols, {} windows, {} watchlists of {}, churn {}/s, "
                                   "keep share {}, recall {}, {} simulated minutes, seed {}",
                                   Grouped(o.nSymbols), Grouped(o.nWindows), o.nLists, o.nListSize,
                                   o.dChurn, o.dKeepShare, o.dRecall, o.nMinutes, o.nSeed);
    }
}

std::string CSweepChart::Svg() const {
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    double savedMax = 0;
    int aliveMax = 0;
    for (const Point& point : m_vecPoints) {
        savedMax = std::max(savedMax, point.dSaved);
        aliveMax = std::max(aliveMax, point.nPeakAlive);
    }
    double savedStep = 1;
    double aliveStep = 1;
    const double savedEnd = AxisEnd(savedMax, &savedStep);
    const double aliveEnd = AxisEnd(aliveMax, &aliveStep);
    auto savedY = [&](double value) { return kTop + plotHeight * (1 - value / savedEnd); };
    auto aliveY = [&](double value) { return kTop + plotHeight * (1 - value / aliveEnd); };
    const double slot = m_vecPoints.empty() ? plotWidth : plotWidth / m_vecPoints.size();
    auto centreX = [&](std::size_t i) { return kLeft + slot * (i + 0.5); };

    std::string out;
    auto svg = std::back_inserter(out);
    fmt::format_to(svg,
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                   "viewBox=\"0 0 {0} {1}\" font-family=\"Helvetica, Arial, sans-serif\" "
                   "font-size=\"12\">\n",
                   kWidth, kHeight);
    fmt::format_to(svg, "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    fmt::format_to(svg,
                   "<text x=\"{}\" y=\"24\" text-anchor=\"middle\" font-size=\"16\" "
                   "font-weight=\"bold\">Binds saved by the unused store, by its maximum</text>\n",
                   kWidth / 2);
    fmt::format_to(svg, "<text x=\"{}\" y=\"42\" text-anchor=\"middle\" fill=\"#555\">{}</text>\n",
                   kWidth / 2, m_strCaption);

    // Grid and left axis: binds saved.
    for (double value = 0; value <= savedEnd + savedStep / 2; value += savedStep) {
        const double y = savedY(value);
        fmt::format_to(svg,
                       "<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n",
                       kLeft, y, kLeft + plotWidth, y);
        fmt::format_to(svg,
                       "<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\" "
                       "dominant-baseline=\"middle\">{}</text>\n",
                       kLeft - 8, y, Number(value));
    }
    // Right axis: stock keys alive.
    for (double value = 0; value <= aliveEnd + aliveStep / 2; value += aliveStep) {
        fmt::format_to(svg,
                       "<text x=\"{}\" y=\"{:.1f}\" dominant-baseline=\"middle\" "
                       "fill=\"{}\">{}</text>\n",
                       kLeft + plotWidth + 8, aliveY(value), kLineColour, Number(value));
    }
    fmt::format_to(svg,
                   "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#333\"/>\n"
                   "<line x1=\"{3}\" y1=\"{1}\" x2=\"{3}\" y2=\"{2}\" stroke=\"{4}\"/>\n"
                   "<line x1=\"{0}\" y1=\"{2}\" x2=\"{3}\" y2=\"{2}\" stroke=\"#333\"/>\n",
                   kLeft, kTop, kTop + plotHeight, kLeft + plotWidth, kLineColour);
    fmt::format_to(svg,
                   "<text transform=\"translate(22 {0:.1f}) rotate(-90)\" "
                   "text-anchor=\"middle\">binds saved per 1,000 window opens</text>\n"
                   "<text transform=\"translate({1:.1f} {0:.1f}) rotate(90)\" "
                   "text-anchor=\"middle\" fill=\"{2}\">peak stock keys alive</text>\n",
                   kTop + plotHeight / 2, kWidth - 22, kLineColour);
    fmt::format_to(svg,
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">maximum of the "
                   "unused store</text>\n",
                   kLeft + plotWidth / 2, kHeight - 18);

    // Bars, with the saving and the share reused.
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const Point& point = m_vecPoints[i];
        const double barWidth = slot * 0.5;
        const double top = savedY(std::max(0.0, point.dSaved));
        fmt::format_to(svg,
                       "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
                       "fill=\"{}\"><title>maximum {}: {:.1f} binds per 1,000 opens, {:.1f} "
                       "saved, {:.1f}% reused</title></rect>\n",
                       centreX(i) - barWidth / 2, top, barWidth, kTop + plotHeight - top,
                       kBarColour, point.strLabel, point.dBinds, point.dSaved, 100 * point.dReused);
        fmt::format_to(svg,
                       "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{:.1f}</text>\n",
                       centreX(i), top - 6, point.dSaved);
        fmt::format_to(svg,
                       "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n"
                       "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#555\" "
                       "font-size=\"11\">{:.0f}% reused</text>\n",
                       centreX(i), kTop + plotHeight + 18, point.strLabel, centreX(i),
                       kTop + plotHeight + 33, 100 * point.dReused);
    }
    // The line of stock keys alive.
    if (!m_vecPoints.empty()) {
        std::string path;
        for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
            path += fmt::format("{}{:.1f},{:.1f}", i ? " L" : "M", centreX(i),
                                aliveY(m_vecPoints[i].nPeakAlive));
        fmt::format_to(svg, "<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>\n",
                       path, kLineColour);
        for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
            const double y = aliveY(m_vecPoints[i].nPeakAlive);
            fmt::format_to(svg,
                           "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"/>\n"
                           "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"start\" "
                           "fill=\"{}\" font-size=\"11\">{}</text>\n",
                           centreX(i), y, kLineColour, centreX(i) + 7, y - 7, kLineColour,
                           Grouped(m_vecPoints[i].nPeakAlive));
        }
    }
    // Legend.
    fmt::format_to(svg,
                   "<rect x=\"{0}\" y=\"54\" width=\"12\" height=\"12\" fill=\"{1}\"/>"
                   "<text x=\"{2}\" y=\"64\">binds saved per 1,000 window opens (vs. "
                   "maximum 0)</text>\n"
                   "<line x1=\"{3}\" y1=\"60\" x2=\"{4}\" y2=\"60\" stroke=\"{5}\" "
                   "stroke-width=\"2\"/><circle cx=\"{6}\" cy=\"60\" r=\"4\" fill=\"{5}\"/>"
                   "<text x=\"{7}\" y=\"64\">peak stock keys alive</text>\n",
                   kLeft, kBarColour, kLeft + 18, kLeft + 330, kLeft + 350, kLineColour,
                   kLeft + 340, kLeft + 358);
    fmt::format_to(svg, "</svg>\n");
    return out;
}

bool CSweepChart::Write(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    file << Svg();
    return static_cast<bool>(file);
}

} // namespace zisim
