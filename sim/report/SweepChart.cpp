#include "sim/report/SweepChart.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "sim/report/LabelLayout.h"
#include "sim/session/NumberFormat.h"

namespace zisim {

namespace {

const double kWidth = 760;
const double kRight = 30;
const double kFont = 12;
const double kTitleFont = 16;
const double kRow = 15;         // between rows of labels
const double kBarsHeight = 220; // the upper panel
const double kGap = 56;
const double kLineHeight = 130; // the lower panel
const double kHeadroom = 1.3;   // the axes reach this far above the largest value
const char kBarColour[] = "#4c78a8";
const char kLineColour[] = "#e45756";

// A round axis end above `value` whose step of a fifth is 1, 2 or 5 times a power of ten.
double AxisEnd(double value, double* step) {
    if (value <= 0)
        value = 1;
    const double raw = value / 4;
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

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

const char* AnchorName(Anchor anchor) {
    return anchor == Anchor::Start ? "start" : anchor == Anchor::Middle ? "middle" : "end";
}

bool Fits(const std::string& text, double width, double size) {
    return TextBox(0, 0, text, size, Anchor::Start).dRight <= width;
}

// Adds `piece` to the last line, or begins a new line with it when it does not fit there.
void Append(std::vector<std::string>& lines, const std::string& piece, double width, double size) {
    if (!lines.empty() && Fits(lines.back() + " " + piece, width, size))
        lines.back() += " " + piece;
    else
        lines.push_back(piece);
}

// Lines of `text` no wider than `width` in a font of `size`, broken after a comma where a
// line can be, so that a figure stays with what it counts ("60 simulated minutes").
std::vector<std::string> Lines(const std::string& text, double width, double size) {
    std::vector<std::string> phrases(1);
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        phrases.back() += (phrases.back().empty() ? "" : " ") + word;
        if (word.back() == ',')
            phrases.emplace_back();
    }
    std::vector<std::string> lines;
    for (const std::string& phrase : phrases) {
        if (Fits(phrase, width, size)) {
            if (!phrase.empty())
                Append(lines, phrase, width, size);
            continue;
        }
        std::istringstream words(phrase);
        for (std::string word; words >> word;)
            Append(lines, word, width, size);
    }
    return lines;
}

// Writes texts and reserves their room as it goes.
class CWriter {
public:
    CWriter(std::string& out, CLabelLayout& layout)
        : m_svg(std::back_inserter(out)), m_layout(layout) {}

    void Text(double x, double y, const std::string& text, Anchor anchor,
              const std::string& style = std::string(), double size = kFont) {
        m_layout.Reserve(TextBox(x, y, text, size, anchor));
        Emit(x, y, text, anchor, style, size);
    }
    // A text read upwards, centred on (x, y) with its baseline on x: its box is the level
    // one's turned a quarter, so the ascent lies to the left.
    void TurnedText(double x, double y, const std::string& text) {
        const LabelBox level = TextBox(x, y, text, kFont, Anchor::Middle);
        m_layout.Reserve(LabelBox{x + (level.dTop - y), y - (level.dRight - x),
                                  x + (level.dBottom - y), y - (level.dLeft - x)});
        fmt::format_to(m_svg,
                       "<text transform=\"translate({:.1f} {:.1f}) rotate(-90)\" "
                       "text-anchor=\"middle\">{}</text>\n",
                       x, y, Escaped(text));
    }
    // Places a label at the first free candidate.
    void Label(const std::vector<CLabelLayout::Candidate>& candidates, const std::string& text,
               Anchor anchor, const std::string& style) {
        const CLabelLayout::Candidate at = m_layout.Place(candidates, text, kFont, anchor);
        Emit(at.dX, at.dY, text, anchor, style, kFont);
    }
    template <typename... Args> void Raw(const char* format, const Args&... args) {
        fmt::format_to(m_svg, fmt::runtime(format), args...);
    }

private:
    void Emit(double x, double y, const std::string& text, Anchor anchor, const std::string& style,
              double size) {
        fmt::format_to(m_svg, "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\"{}{}>{}</text>\n",
                       x, y, AnchorName(anchor),
                       size == kFont ? std::string() : fmt::format(" font-size=\"{}\"", size),
                       style.empty() ? std::string() : " " + style, Escaped(text));
    }

    std::back_insert_iterator<std::string> m_svg;
    CLabelLayout& m_layout;
};

// Keeps a stroke of the line free of labels: a row of small boxes along it, each as wide as
// the stroke, so that a label may still sit close beside a sloping line.
void ReserveStroke(CLabelLayout& layout, double x1, double y1, double x2, double y2) {
    const double kStep = 2;
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::hypot(x2 - x1, y2 - y1) / kStep)));
    for (int i = 0; i <= steps; ++i) {
        const double x = x1 + (x2 - x1) * i / steps;
        const double y = y1 + (y2 - y1) * i / steps;
        layout.Reserve(LabelBox{x - 1, y - 1, x + 1, y + 1});
    }
}

// Where the label of the line's point at (x, y) may go: above it or below it, rows further
// off each. Below the panel's axis lie the swept values, so a label goes below its point only
// as far as the axis.
std::vector<CLabelLayout::Candidate> PointLabelPlaces(double x, double y, const std::string& text,
                                                      double axis) {
    std::vector<CLabelLayout::Candidate> candidates;
    for (int row = 0; row < 4; ++row) {
        candidates.push_back({x, y - 9 - row * kRow});
        const double below = y + 19 + row * kRow;
        if (TextBox(x, below, text, kFont, Anchor::Middle).dBottom < axis - 2)
            candidates.push_back({x, below});
    }
    return candidates;
}

struct PanelFrame {
    double dLeft;
    double dTop;
    double dHeight;
    double dEnd;
    double dStep;
    double Y(double value) const { return dTop + dHeight * (1 - value / dEnd); }
};

// A panel's grid lines with their values, its axes, and the axis title along its side.
void Panel(CWriter& w, const PanelFrame& f, const std::string& title) {
    for (double value = 0; value <= f.dEnd + f.dStep / 2; value += f.dStep) {
        const double y = f.Y(value);
        w.Raw("<line x1=\"{}\" y1=\"{:.1f}\" x2=\"{}\" y2=\"{:.1f}\" stroke=\"#ddd\"/>\n", f.dLeft,
              y, kWidth - kRight, y);
        // Baseline a third of the font below the line: the number sits centred on it.
        w.Text(f.dLeft - 8, y + kFont / 3, Number(value), Anchor::End);
    }
    w.Raw("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#333\"/>\n"
          "<line x1=\"{0}\" y1=\"{2}\" x2=\"{3}\" y2=\"{2}\" stroke=\"#333\"/>\n",
          f.dLeft, f.dTop, f.dTop + f.dHeight, kWidth - kRight);
    w.TurnedText(18, f.dTop + f.dHeight / 2, title);
}

} // namespace

CSweepChart::CSweepChart(const std::vector<SimReport>& runs, SweepOver over) {
    const SimOptions o = runs.empty() ? SimOptions() : runs.front().options;
    const std::string minutes =
        fmt::format("{} simulated minute{}", Grouped(o.nMinutes), o.nMinutes == 1 ? "" : "s");
    const std::string workload =
        fmt::format("{} windows, {} watchlists of {}, churn {}/s, keep share {}, recall {}, {}, "
                    "seed {}",
                    Grouped(o.nWindows), Grouped(o.nLists), Grouped(o.nListSize),
                    GroupedDecimal(o.dChurn), o.dKeepShare, o.dRecall, minutes, o.nSeed);
    if (over == SweepOver::Maxima) {
        m_texts = {"What the unused store saves, and what it costs, by its maximum",
                   fmt::format("{} symbols, {}", Grouped(o.nSymbols), workload),
                   "binds saved per 1,000 window opens, against maximum 0",
                   "binds saved per 1,000 opens",
                   "peak stock keys alive (registered and stored)",
                   "stock keys alive",
                   "maximum of the unused store"};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const SimReport& r = runs[i];
            const double saved = CSweep::SavedPerThousand(runs, i);
            m_vecPoints.push_back(
                {CSweep::MaximumLabel(r.options.nMaxUnused), saved,
                 fmt::format("{:.1f} ({:.0f}% reused)", saved, 100 * r.ReusedShare()),
                 fmt::format("{:.1f}", saved),
                 fmt::format("maximum {}: {:.1f} binds per 1,000 opens, {:.1f} saved, {:.1f}% "
                             "reused",
                             CSweep::MaximumLabel(r.options.nMaxUnused), r.BindsPerThousandOpens(),
                             saved, 100 * r.ReusedShare()),
                 static_cast<double>(r.pool.nPeakAlive), Grouped(r.pool.nPeakAlive)});
        }
        return;
    }
    m_texts = {
        "The library's cost as the market grows",
        fmt::format("{}, unused store maximum {}", workload, CSweep::MaximumLabel(o.nMaxUnused)),
        "microseconds in the library per window open",
        "µs per window open",
        "nanoseconds in the library per tick record handed to a stock key",
        "ns per tick record",
        "symbols in the market"};
    for (const SimReport& r : runs) {
        const std::string heap =
            r.memory.bMeasured
                ? fmt::format(", peak heap {} (service {}, library {})", Bytes(r.memory.nPeakTotal),
                              Bytes(r.memory.aPeak[1]), Bytes(r.memory.aPeak[2]))
                : std::string();
        m_vecPoints.push_back(
            {Grouped(r.options.nSymbols), r.MicrosecondsPerOpen(),
             fmt::format("{:.2f} µs", r.MicrosecondsPerOpen()),
             fmt::format("{:.2f}", r.MicrosecondsPerOpen()),
             fmt::format("{} symbols: {:.2f} µs per window open, {:.1f} ns per tick record{}",
                         Grouped(r.options.nSymbols), r.MicrosecondsPerOpen(),
                         r.NanosecondsPerRecord(), heap),
             r.NanosecondsPerRecord(), fmt::format("{:.1f} ns", r.NanosecondsPerRecord())});
    }
}

std::string CSweepChart::Svg() const {
    double upperMax = 0;
    double lowerMax = 0;
    for (const Point& point : m_vecPoints) {
        upperMax = std::max(upperMax, point.dUpper);
        lowerMax = std::max(lowerMax, point.dLower);
    }
    PanelFrame upper{0, 0, kBarsHeight, 1, 1};
    PanelFrame lower{0, 0, kLineHeight, 1, 1};
    upper.dEnd = AxisEnd(upperMax * kHeadroom, &upper.dStep);
    lower.dEnd = AxisEnd(lowerMax * kHeadroom, &lower.dStep);
    // Room on the left for the longest grid value and the axis title beside it.
    const double valueWidth =
        std::max(TextBox(0, 0, Number(upper.dEnd), kFont, Anchor::Start).dRight,
                 TextBox(0, 0, Number(lower.dEnd), kFont, Anchor::Start).dRight);
    const double left = std::max(90.0, valueWidth + 44);
    upper.dLeft = lower.dLeft = left;

    std::string body;
    CLabelLayout layout;
    CWriter w(body, layout);

    double y = 26;
    w.Text(kWidth / 2, y, m_texts.strTitle, Anchor::Middle, "font-weight=\"bold\"", kTitleFont);
    for (const std::string& line : Lines(m_texts.strCaption, kWidth - 80, kFont)) {
        y += kRow + 3;
        w.Text(kWidth / 2, y, line, Anchor::Middle, "fill=\"#555\"");
    }
    upper.dTop = y + 40;
    lower.dTop = upper.dTop + kBarsHeight + kGap;

    const double plotWidth = kWidth - left - kRight;
    const double slot = m_vecPoints.empty() ? plotWidth : plotWidth / m_vecPoints.size();
    auto centreX = [&](std::size_t i) { return left + slot * (i + 0.5); };

    // Upper panel: bars with their values above them.
    w.Text(left + 8, upper.dTop - 10, m_texts.strUpperTitle, Anchor::Start,
           fmt::format("font-weight=\"bold\" fill=\"{}\"", kBarColour));
    Panel(w, upper, m_texts.strUpperAxis);
    const double barWidth = slot * 0.5;
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const Point& point = m_vecPoints[i];
        const double top = upper.Y(std::max(0.0, point.dUpper));
        const double bottom = upper.dTop + kBarsHeight;
        layout.Reserve(LabelBox{centreX(i) - barWidth / 2, top, centreX(i) + barWidth / 2, bottom});
        w.Raw("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\">"
              "<title>{}</title></rect>\n",
              centreX(i) - barWidth / 2, top, barWidth, bottom - top, kBarColour,
              Escaped(point.strTip));
    }
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const Point& point = m_vecPoints[i];
        const double top = upper.Y(std::max(0.0, point.dUpper));
        // A label may run over the gaps beside its bar, short of the neighbours' bars and of
        // the chart's edges; the layout lifts it above a neighbour's label that it would meet.
        const LabelBox box = TextBox(centreX(i), top, point.strUpper, kFont, Anchor::Middle);
        const bool fits = box.dRight - centreX(i) < slot - barWidth / 2 - 4 && box.dLeft >= 4 &&
                          box.dRight <= kWidth - 4;
        std::vector<CLabelLayout::Candidate> candidates;
        for (int row = 0; row < 6; ++row)
            candidates.push_back({centreX(i), top - 6 - row * kRow});
        w.Label(candidates, fits ? point.strUpper : point.strUpperShort, Anchor::Middle,
                "fill=\"#333\"");
    }

    // Lower panel: the line, with each point's value above or below it.
    w.Text(left + 8, lower.dTop - 10, m_texts.strLowerTitle, Anchor::Start,
           fmt::format("font-weight=\"bold\" fill=\"{}\"", kLineColour));
    Panel(w, lower, m_texts.strLowerAxis);
    if (!m_vecPoints.empty()) {
        std::string path;
        for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
            path += fmt::format("{}{:.1f},{:.1f}", i ? " L" : "M", centreX(i),
                                lower.Y(m_vecPoints[i].dLower));
            if (i > 0)
                ReserveStroke(layout, centreX(i - 1), lower.Y(m_vecPoints[i - 1].dLower),
                              centreX(i), lower.Y(m_vecPoints[i].dLower));
        }
        w.Raw("<path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>\n", path,
              kLineColour);
    }
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const double cy = lower.Y(m_vecPoints[i].dLower);
        layout.Reserve(LabelBox{centreX(i) - 4, cy - 4, centreX(i) + 4, cy + 4});
        w.Raw("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"{}\"/>\n", centreX(i), cy,
              kLineColour);
    }
    const double axisTop = lower.dTop + kLineHeight;
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        const Point& point = m_vecPoints[i];
        w.Label(PointLabelPlaces(centreX(i), lower.Y(point.dLower), point.strLower, axisTop),
                point.strLower, Anchor::Middle, fmt::format("fill=\"{}\"", kLineColour));
    }

    // The shared axis of swept values, in as many rows as they need.
    for (std::size_t i = 0; i < m_vecPoints.size(); ++i) {
        std::vector<CLabelLayout::Candidate> candidates;
        for (int row = 0; row < 4; ++row)
            candidates.push_back({centreX(i), axisTop + 18 + row * kRow});
        w.Label(candidates, m_vecPoints[i].strAxis, Anchor::Middle, std::string());
    }
    const double axisTitle = std::max(layout.Bottom(), axisTop) + 24;
    w.Text(left + plotWidth / 2, axisTitle, m_texts.strAxisTitle, Anchor::Middle);
    const double height = std::ceil(layout.Bottom() + 16);

    std::string out =
        fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                    "viewBox=\"0 0 {0} {1}\" font-family=\"Helvetica, Arial, sans-serif\" "
                    "font-size=\"{2}\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n",
                    kWidth, height, kFont);
    return out + body + "</svg>\n";
}

} // namespace zisim
