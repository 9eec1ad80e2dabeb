/*
 * Turns the reports of a sweep into the text of one SVG picture, in two stages. The constructor
 * reduces the reports to one point each and a caption, so drawing needs no report afterwards. Svg
 * then picks a round end for each value axis and appends grid, shapes and labels to a single
 * string, in paint order: what is written later lies on top. Grid and shapes line up only because
 * both scale by the same axis end, panel top and panel height. Write builds the text anew on each
 * call.
 */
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

// Sizes are in the units of the SVG view box, where y grows downwards. Between the margins 760 -
// 90 - 30 = 640 units are left for the plot.
const double kWidth = 760;
const double kLeft = 90;
const double kRight = 30;
const double kTitleHeight = 78;
const double kBarsHeight = 220; // the upper panel: binds saved
const double kGap = 46;
const double kLineHeight = 130; // the lower panel: stock keys alive
const double kAxisHeight = 62;
// The sum of the parts that Svg stacks, 78 + 220 + 46 + 130 + 62 = 536; a new part must be added
// here too, or the bottom of the picture is cut off.
const double kHeight = kTitleHeight + kBarsHeight + kGap + kLineHeight + kAxisHeight;
const char kBarColour[] = "#4c78a8";
const char kLineColour[] = "#e45756";

// A round axis end above `value` whose step of a fifth is 1, 2 or 5 times a power of ten.
double AxisEnd(double value, double* step) {
    // Zero has no finite logarithm, and the callers divide by the end returned. With 1 in its
    // place the step is 0.5 and the end 1.
    if (value <= 0)
        value = 1;
    // A step of at least a quarter of the value gives four steps at most.
    const double raw = value / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Used when even 5 times the power is too small: for 30 the quarter is 7.5 and the power 1, so
    // the step becomes 10 and the end 30.
    double nice = 10 * power;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            nice = factor * power;
            break;
        }
    }
    *step = nice;
    // For 70 the quarter is 17.5 and the power 10, so the step is 20 and the end 4 * 20 = 80,
    // which leaves room above the largest value.
    return std::ceil(value / nice) * nice;
}

std::string Number(double value) {
    // Grid values come from repeated addition and may miss a whole number by a rounding error; the
    // tolerance still prints them without a decimal, while 0.5 falls through to one.
    if (std::fabs(value - std::round(value)) < 1e-9)
        return Grouped(static_cast<long long>(std::llround(value)));
    return fmt::format("{:.1f}", value);
}

// A panel's grid lines, its left axis with round values, and the axis title.
template <typename Out>
void Panel(Out svg, double top, double height, double end, double step, const char* title) {
    // The extra half step keeps the grid line at the end itself when the additions overshoot it
    // slightly.
    for (double value = 0; value <= end + step / 2; value += step) {
        // Zero lies on the panel's bottom edge and the end on its top edge; the end must be above
        // zero, which AxisEnd ensures.
        const double y = top + height * (1 - value / end);
        fmt::format_to(svg,
                       "<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n"
                       "<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\" "
                       "dominant-baseline=\"middle\">{}</text>\n",
                       kLeft, y, kWidth - kRight, y, kLeft - 8, y, Number(value));
    }
    fmt::format_to(svg,
                   "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#333\"/>\n"
                   "<line x1=\"{0}\" y1=\"{2}\" x2=\"{3}\" y2=\"{2}\" stroke=\"#333\"/>\n"
                   "<text transform=\"translate(24 {4:.1f}) rotate(-90)\" "
                   "text-anchor=\"middle\">{5}</text>\n",
                   kLeft, top, top + height, kWidth - kRight, top + height / 2, title);
}

} // namespace

CSweepChart::CSweepChart(const std::vector<SimReport>& runs) {
    // Points keep the order of the runs, which is also their order from left to right. The saving
    // needs the whole vector, since it is measured against another run of the sweep.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SimReport& run = runs[i];
        m_vecPoints.push_back({CSweep::MaximumLabel(run.options.nMaxUnused),
                               CSweep::SavedPerThousand(runs, i), run.BindsPerThousandOpens(),
                               run.ReusedShare(), run.nPeakAlive});
    }
    // The runs share every option but the maximum, so the first can speak for all; the maximum is
    // left out of the caption because the axis shows it.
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
    const double barsTop = kTitleHeight;
    const double lineTop = barsTop + kBarsHeight + kGap;
    // Starting from zero keeps both axes based at zero, even when there are no points or a saving
    // is negative.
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
    // These two repeat the mapping in Panel; change one without the other and the shapes no longer
    // match their grid lines.
    auto savedY = [&](double value) { return barsTop + kBarsHeight * (1 - value / savedEnd); };
    auto aliveY = [&](double value) { return lineTop + kLineHeight * (1 - value / aliveEnd); };
    // With no points the division would be by zero; the full width stands in, and the chart shows
    // empty panels.
    const double slot = m_vecPoints.empty() ? plotWidth : plotWidth / m_vecPoints.size();
    // Half a slot centres each point: with five points a slot is 640 / 5 = 128 wide, so the first
    // centre is 90 + 64 = 154 and the next 282.
    auto centreX = [&](std::size_t i) { return kLeft + slot * (i + 0.5); };

    std::string out;
    // Copies of this iterator append to the same string, so it can be passed by value and the
    // iterators returned by format_to can be dropped.
    auto svg = std::back_inserter(out);
    fmt::format_to(svg,
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                   "viewBox=\"0 0 {0} {1}\" font-family=\"Helvetica, Arial, sans-serif\" "
                   "font-size=\"12\">\n"
                   "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n",
                   kWidth, kHeight);
    fmt::format_to(svg,
                   "<text x=\"{0}\" y=\"26\" text-anchor=\"middle\" font-size=\"16\" "
                   "font-weight=\"bold\">What the unused store saves, and what it costs, by its "
                   "maximum</text>\n"
                   "<text x=\"{0}\" y=\"46\" text-anchor=\"middle\" fill=\"#555\">{1}</text>\n",
                   kWidth / 2, m_strCaption);

    // Upper panel: binds saved against keeping nothing, with the share of requests reused.
    Panel(svg, barsTop, kBarsHeight, savedEnd, savedStep, "binds saved per 1,000 opens");
    fmt::format_to(svg,
                   "<text x=\"{}\" y=\"{}\" font-weight=\"bold\" fill=\"{}\">binds saved "
                   "per 1,000 window opens, against maximum 0</text>\n",
                   kLeft + 8, barsTop - 8, kBarColour);
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const Point& point = m_vecPoints[i];
        const double barWidth = slot * 0.5;
        // A run that bound more than the baseline has a negative saving; it gets a bar of no
        // height rather than a negative one, which SVG does not allow.
        const double top = savedY(std::max(0.0, point.dSaved));
        fmt::format_to(svg,
                       "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
                       "fill=\"{}\"><title>maximum {}: {:.1f} binds per 1,000 opens, {:.1f} "
                       "saved, {:.1f}% reused</title></rect>\n",
                       centreX(i) - barWidth / 2, top, barWidth, barsTop + kBarsHeight - top,
                       kBarColour, point.strLabel, point.dBinds, point.dSaved, 100 * point.dReused);
        // The label prints the saving unclamped, so a negative figure is still seen above its flat
        // bar.
        fmt::format_to(svg,
                       "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{:.1f} "
                       "<tspan fill=\"#555\" font-size=\"11\">({:.0f}% reused)</tspan></text>\n",
                       centreX(i), top - 6, point.dSaved, 100 * point.dReused);
    }

    // Lower panel: the peak of stock keys alive, which the maximum buys the savings with.
    Panel(svg, lineTop, kLineHeight, aliveEnd, aliveStep, "stock keys alive");
    fmt::format_to(svg,
                   "<text x=\"{}\" y=\"{}\" font-weight=\"bold\" fill=\"{}\">peak stock keys "
                   "alive (registered and stored)</text>\n",
                   kLeft + 8, lineTop - 8, kLineColour);
    // A path without points would be an empty element. The first point moves the pen and the
    // others draw to it, as in "M154.0,400.0 L282.0,390.0".
    if (!m_vecPoints.empty()) {
        std::string path;
        for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
            path += fmt::format("{}{:.1f},{:.1f}", i ? " L" : "M", centreX(i),
                                aliveY(m_vecPoints[i].nPeakAlive));
        fmt::format_to(svg, "<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>\n",
                       path, kLineColour);
    }
    // Drawn after the line so that dots and figures cover it; the white stroke, painted before the
    // fill, keeps the figures readable where the line crosses them. A single point shows only
    // through its dot.
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const double y = aliveY(m_vecPoints[i].nPeakAlive);
        fmt::format_to(svg,
                       "<circle cx=\"{0:.1f}\" cy=\"{1:.1f}\" r=\"4\" fill=\"{2}\"/>\n"
                       "<text x=\"{0:.1f}\" y=\"{3:.1f}\" text-anchor=\"middle\" fill=\"{2}\" "
                       "stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">{4}</text>\n",
                       centreX(i), y, kLineColour, y - 9, Grouped(m_vecPoints[i].nPeakAlive));
    }

    // The shared axis of maxima.
    const double axisTop = lineTop + kLineHeight;
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i)
        fmt::format_to(svg, "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n",
                       centreX(i), axisTop + 18, m_vecPoints[i].strLabel);
    // This also closes the document, so anything new must be appended before it.
    fmt::format_to(svg,
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">maximum of the "
                   "unused store</text>\n</svg>\n",
                   kLeft + plotWidth / 2, axisTop + 44);
    return out;
}

bool CSweepChart::Write(const std::string& path) const {
    // Opening empties a file already there. Binary mode keeps line ends the same on each platform.
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    file << Svg();
    return static_cast<bool>(file);
}

} // namespace zisim
