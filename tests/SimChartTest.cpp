// The simulator's output for people: the sweep chart's texts must not overlap one another or
// its line, however many values a sweep has, everything it draws must lie inside it, and it
// must be no larger than what it draws; numbers are grouped by thousands; reports and tables
// must fit a terminal without changing off one. The chart's texts are read back from the SVG
// and their boxes reckoned here with the metric the chart promises (a character 0.6 em wide,
// 0.9 em above the baseline and 0.3 em below).
#if defined(ZI_HAVE_SIMULATOR)
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/report/ProgressBar.h"
#include "sim/report/ReportOutput.h"
#include "sim/report/RunEstimate.h"
#include "sim/report/Sweep.h"
#include "sim/report/SweepChart.h"
#include "sim/report/TextLayout.h"
#include "sim/session/NumberFormat.h"

namespace {

struct Box {
    std::string text;
    double left, top, right, bottom;
};

double Attribute(const std::string& attributes, const std::string& name, double fallback) {
    const std::regex pattern(" " + name + "=\"([-0-9.]+)\"");
    std::smatch match;
    return std::regex_search(attributes, match, pattern) ? std::stod(match[1]) : fallback;
}

// An attribute that must be a number: anything else reads as NaN, which no bound admits.
double Number(const std::string& attributes, const std::string& name) {
    return Attribute(attributes, name, std::nan(""));
}

std::string Unescaped(std::string text) {
    for (const auto& entity : {std::make_pair(std::string("&lt;"), std::string("<")),
                               std::make_pair(std::string("&gt;"), std::string(">")),
                               std::make_pair(std::string("&amp;"), std::string("&"))}) {
        for (std::size_t at; (at = text.find(entity.first)) != std::string::npos;)
            text.replace(at, entity.first.size(), entity.second);
    }
    return text;
}

std::vector<Box> TextBoxes(const std::string& svg, double* width, double* height) {
    *width = Attribute(svg.substr(0, svg.find('>')), "width", 0);
    *height = Attribute(svg.substr(0, svg.find('>')), "height", 0);
    const double svgFont = Attribute(svg.substr(0, svg.find('>')), "font-size", 12);
    std::vector<Box> boxes;
    const std::regex element("<text([^>]*)>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1];
        const std::string text = Unescaped((*it)[2]);
        const double size = Attribute(attributes, "font-size", svgFont);
        const double length = 0.6 * size * zisim::TextColumns(text);
        Box box{text, 0, 0, 0, 0};
        std::smatch turned;
        if (std::regex_search(attributes, turned,
                              std::regex("translate\\(([-0-9.]+) ([-0-9.]+)\\) rotate\\(-90\\)"))) {
            // Read upwards, centred: its ascent lies to the left of the baseline.
            const double x = std::stod(turned[1]);
            const double y = std::stod(turned[2]);
            box = {text, x - 0.9 * size, y - length / 2, x + 0.3 * size, y + length / 2};
        } else {
            const double x = Attribute(attributes, "x", 0);
            const double y = Attribute(attributes, "y", 0);
            double left = x;
            if (attributes.find("text-anchor=\"middle\"") != std::string::npos)
                left = x - length / 2;
            else if (attributes.find("text-anchor=\"end\"") != std::string::npos)
                left = x - length;
            box = {text, left, y - 0.9 * size, left + length, y + 0.3 * size};
        }
        boxes.push_back(box);
    }
    return boxes;
}

struct Point {
    double x, y;
};

// The points of the chart's paths, in order (the chart draws one line, of M and L steps).
std::vector<Point> PathPoints(const std::string& svg) {
    std::vector<Point> points;
    const std::regex path("<path [^>]*d=\"([^\"]*)\"");
    const std::regex point("[ML]([-0-9.]+),([-0-9.]+)");
    for (auto p = std::sregex_iterator(svg.begin(), svg.end(), path); p != std::sregex_iterator();
         ++p) {
        const std::string d = (*p)[1];
        const std::size_t before = points.size();
        for (auto it = std::sregex_iterator(d.begin(), d.end(), point);
             it != std::sregex_iterator(); ++it)
            points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
        EXPECT_GT(points.size(), before) << "a path of no points: " << d;
    }
    return points;
}

// Every element of the chart but its background: the texts, the bars and other rects, the
// lines, the points and the paths, each as the box it covers.
std::vector<Box> DrawnBoxes(const std::string& svg, double* width, double* height) {
    std::vector<Box> boxes = TextBoxes(svg, width, height);
    const auto each = [&svg](const char* pattern, auto add) {
        const std::regex element(pattern);
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
             it != std::sregex_iterator(); ++it)
            add(std::string((*it)[1]));
    };
    each("<rect([^>]*)>", [&boxes](const std::string& a) {
        if (a.find("width=\"100%\"") != std::string::npos)
            return; // the background, as large as the chart by its nature
        const double x = Number(a, "x");
        const double y = Number(a, "y");
        boxes.push_back({"rect", x, y, x + Number(a, "width"), y + Number(a, "height")});
    });
    each("<line([^>]*)>", [&boxes](const std::string& a) {
        const double x1 = Number(a, "x1"), y1 = Number(a, "y1");
        const double x2 = Number(a, "x2"), y2 = Number(a, "y2");
        boxes.push_back(
            {"line", std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    });
    each("<circle([^>]*)>", [&boxes](const std::string& a) {
        const double x = Number(a, "cx"), y = Number(a, "cy"), r = Number(a, "r");
        boxes.push_back({"circle", x - r, y - r, x + r, y + r});
    });
    for (const Point& p : PathPoints(svg))
        boxes.push_back({"path point", p.x, p.y, p.x, p.y});
    return boxes;
}

// Nothing may stick out of the chart, and the chart may hold no more than what it draws
// with a margin round it: room reserved but left empty shows as a blank band, whether at the
// bottom or between two things drawn.
void ExpectSizedToWhatItDraws(const std::string& svg) {
    const double kMargin = 40; // at the right and the bottom
    const double kBand = 60;   // the widest blank across the chart, a little over a panel gap
    double width = 0;
    double height = 0;
    std::vector<Box> boxes = DrawnBoxes(svg, &width, &height);
    ASSERT_GT(boxes.size(), 20u);
    double right = 0;
    for (const Box& b : boxes) {
        EXPECT_TRUE(b.left >= 0 && b.right <= width && b.top >= 0 && b.bottom <= height)
            << b.text << " [" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom
            << "] leaves the chart of " << width << " x " << height;
        right = std::max(right, b.right);
    }
    EXPECT_LE(width, right + kMargin) << "drawn as far as x = " << right;
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
    double covered = 0; // everything above is drawn on, or within a band of it
    for (const Box& b : boxes) {
        EXPECT_LE(b.top - covered, kBand)
            << "nothing drawn from y = " << covered << " down to " << b.text << " at " << b.top;
        covered = std::max(covered, b.bottom);
    }
    EXPECT_LE(height, covered + kMargin) << "drawn as far down as y = " << covered;
}

void ExpectNoOverlap(const std::string& svg) {
    double width = 0;
    double height = 0;
    const std::vector<Box> boxes = TextBoxes(svg, &width, &height);
    ASSERT_GT(boxes.size(), 10u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        EXPECT_TRUE(a.left >= 0 && a.right <= width && a.top >= 0 && a.bottom <= height)
            << "\"" << a.text << "\" leaves the chart";
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& b = boxes[j];
            const bool meet =
                a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(meet) << "\"" << a.text << "\" meets \"" << b.text << "\"";
        }
    }
    // The line's values stay above the shared axis, among whose values they would be lost.
    double axis = 0;
    const std::regex axisLine("<line [^>]*y1=\"([-0-9.]+)\"[^>]*y2=\"\\1\" stroke=\"#333\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), axisLine);
         it != std::sregex_iterator(); ++it)
        axis = std::max(axis, std::stod((*it)[1]));
    const std::regex value("<text [^>]*y=\"([-0-9.]+)\"[^>]*fill=\"#e45756\">([^<]*)<");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), value);
         it != std::sregex_iterator(); ++it)
        EXPECT_LT(std::stod((*it)[1]) + 0.3 * 12, axis) << (*it)[2] << " lies below the axis";
    // Nor does the line run through a text: its strokes, walked half a pixel at a time.
    const std::vector<Point> line = PathPoints(svg);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point from = line[i - 1];
        const Point to = line[i];
        const int steps = static_cast<int>(2 * std::hypot(to.x - from.x, to.y - from.y)) + 1;
        for (const Box& b : boxes) {
            for (int k = 0; k <= steps; ++k) {
                const double x = from.x + (to.x - from.x) * k / steps;
                const double y = from.y + (to.y - from.y) * k / steps;
                if (x > b.left && x < b.right && y > b.top && y < b.bottom) {
                    ADD_FAILURE() << "the line runs through \"" << b.text << "\" at " << x << ", "
                                  << y;
                    break;
                }
            }
        }
    }
}

// A sweep's figures without running it: the savings and peaks climb as the maxima do, as in
// a real sweep, and the last runs saturate, so that neighbouring labels sit at one height.
std::vector<zisim::SimReport> MaximaRuns(int count) {
    std::vector<zisim::SimReport> runs;
    for (int i = 0; i < count; ++i) {
        zisim::SimReport run;
        run.options.nMaxUnused = i + 1 == count ? -1 : i * 64;
        run.frontEnd.nWindowOpens = 18300;
        run.pool.nRequested = 5679;
        run.pool.nReused = std::min(i, count - 3 > 0 ? count - 3 : i) * 5679 / count;
        run.pool.nBound = run.pool.nRequested - run.pool.nReused;
        run.pool.nPeakAlive = 625 + std::min(i, 6) * 180000;
        runs.push_back(run);
    }
    return runs;
}

// A sweep over market sizes without running it: from 1,000 symbols up by tenfold steps
// (`count` sizes, the largest a million), the time per open growing with the market and the
// time per record falling.
std::vector<zisim::SimReport> SymbolRuns(int count) {
    std::vector<zisim::SimReport> runs;
    for (int i = 0; i < count; ++i) {
        zisim::SimReport run;
        run.options.nSymbols =
            count == 1 ? 1000
                       : static_cast<int>(std::lround(1000 * std::pow(1000.0, i / (count - 1.0))));
        run.frontEnd.nWindowOpens = 18300;
        run.frontEnd.dOpenSeconds = 18300 * 1e-6 * (2.2 + 9.0 * i / count);
        run.frontEnd.nRecordsSent = 1000000;
        run.frontEnd.dTickSeconds = 0.054 - 0.04 * i / count;
        runs.push_back(run);
    }
    return runs;
}

TEST(SimChartTest, EveryChartLiesInsideItsSizeAndIsNoLargerThanWhatItDraws) {
    struct Case {
        const char* name;
        std::vector<zisim::SimReport> runs;
        zisim::SweepOver over;
    };
    const Case cases[] = {
        {"one maximum", MaximaRuns(1), zisim::SweepOver::Maxima},
        {"5 maxima", MaximaRuns(5), zisim::SweepOver::Maxima},
        {"20 maxima", MaximaRuns(20), zisim::SweepOver::Maxima},
        {"one market size", SymbolRuns(1), zisim::SweepOver::Symbols},
        {"4 market sizes", SymbolRuns(4), zisim::SweepOver::Symbols},
        {"12 market sizes", SymbolRuns(12), zisim::SweepOver::Symbols},
        // Sessions without window opens or records: every figure is 0.
        {"nothing to weigh", std::vector<zisim::SimReport>(3), zisim::SweepOver::Symbols},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSizedToWhatItDraws(zisim::CSweepChart(c.runs, c.over).Svg());
    }
}

// The caption is broken between its phrases, so that no figure is parted from what it
// counts ("60 | simulated minutes").
TEST(SimChartTest, TheCaptionBreaksBetweenPhrases) {
    for (zisim::SweepOver over : {zisim::SweepOver::Maxima, zisim::SweepOver::Symbols}) {
        const std::string svg = zisim::CSweepChart(MaximaRuns(5), over).Svg();
        const std::regex caption("<text[^>]*fill=\"#555\">([^<]*)</text>");
        std::vector<std::string> lines;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), caption);
             it != std::sregex_iterator(); ++it)
            lines.push_back((*it)[1]);
        ASSERT_GT(lines.size(), 1u) << "the default workload fits no one line";
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].back(), ',') << lines[i];
    }
}

// The default sweep's figures: binds per 1,000 opens fall from 310 to 135 and the last
// maximum's label, "175.1 (56% reused)", is the widest. Five bars leave it room enough to
// keep its share, as the others keep theirs.
TEST(SimChartTest, EveryBarOfAFewMaximaShowsTheShareReused) {
    std::vector<zisim::SimReport> runs;
    const std::pair<int, long> maxima[] = {
        {0, 5679}, {16, 5318}, {64, 4942}, {256, 3852}, {-1, 2474}};
    for (const auto& [maximum, bound] : maxima) {
        zisim::SimReport run;
        run.options.nMaxUnused = maximum;
        run.frontEnd.nWindowOpens = 18300;
        run.pool.nRequested = 5679;
        run.pool.nBound = bound;
        run.pool.nReused = run.pool.nRequested - bound;
        runs.push_back(run);
    }
    const std::string svg = zisim::CSweepChart(runs).Svg();
    EXPECT_NE(svg.find(">175.1 (56% reused)</text>"), std::string::npos) << svg;
    const std::regex label("fill=\"#333\">([^<]*)</text>"); // the bars' labels
    int labels = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label);
         it != std::sregex_iterator(); ++it, ++labels)
        EXPECT_NE((*it)[1].str().find("% reused)"), std::string::npos) << (*it)[1];
    EXPECT_EQ(labels, 5);
    ExpectNoOverlap(svg);
}

TEST(SimChartTest, LabelsOfTheMaximaSweepNeverOverlap) {
    for (int count : {2, 5, 10, 20}) {
        SCOPED_TRACE(std::to_string(count) + " maxima");
        ExpectNoOverlap(zisim::CSweepChart(MaximaRuns(count)).Svg());
    }
}

TEST(SimChartTest, LabelsOfTheMarketSizeSweepNeverOverlap) {
    std::vector<zisim::SimReport> runs;
    for (int symbols : {1000, 10000, 100000, 1000000}) {
        zisim::SimReport run;
        run.options.nSymbols = symbols;
        run.frontEnd.nWindowOpens = 18300;
        run.frontEnd.dOpenSeconds = 18300 * 1e-6 * (1.5 + symbols / 100000.0);
        run.frontEnd.nRecordsSent = 1000000;
        run.frontEnd.dTickSeconds = 0.03; // the same at every size: labels side by side
        runs.push_back(run);
    }
    ExpectNoOverlap(zisim::CSweepChart(runs, zisim::SweepOver::Symbols).Svg());

    // A market of one symbol costs many times what the next sizes do per record: the line
    // falls steeply past the second point's label, then runs along the axis.
    runs.clear();
    const double nanoseconds[] = {329, 75, 58, 36, 18, 13, 9, 8, 7, 7};
    int symbols = 1;
    for (double ns : nanoseconds) {
        zisim::SimReport run;
        run.options.nSymbols = symbols;
        symbols = std::min(symbols * 4, 1000000);
        run.frontEnd.nWindowOpens = 18300;
        run.frontEnd.dOpenSeconds = 18300 * 1e-6;
        run.frontEnd.nRecordsSent = 1000000;
        run.frontEnd.dTickSeconds = ns * 1e-3;
        runs.push_back(run);
    }
    ExpectNoOverlap(zisim::CSweepChart(runs, zisim::SweepOver::Symbols).Svg());

    // Twenty points on the axis, their labels too wide to sit side by side: they stack above
    // the line, not below the axis.
    runs = SymbolRuns(20);
    for (zisim::SimReport& run : runs)
        run.frontEnd.dTickSeconds = 0;
    ExpectNoOverlap(zisim::CSweepChart(runs, zisim::SweepOver::Symbols).Svg());
}

// Numbers in the simulator's words are grouped by three, whole or not, as the report's are.
TEST(SimChartTest, NumbersAreGroupedByThousands) {
    const std::pair<double, const char*> decimals[] = {
        {0, "0"},          {0.25, "0.25"},      {999, "999"},
        {1000, "1,000"},   {100000, "100,000"}, {1234.5, "1,234.5"},
        {-1000, "-1,000"}, {-999.5, "-999.5"},  {1234567.25, "1,234,567.25"},
        {1e20, "1e+20"}, // no digits to group in an exponent
    };
    for (const auto& [value, text] : decimals)
        EXPECT_EQ(zisim::GroupedDecimal(value), text) << value;
    for (const auto& [value, text] :
         {std::make_pair(0LL, "0"), std::make_pair(-1LL, "-1"), std::make_pair(100000LL, "100,000"),
          std::make_pair(-4294967295LL, "-4,294,967,295")})
        EXPECT_EQ(zisim::Grouped(value), text) << value;

    zisim::RunEstimate estimate;
    estimate.dSetupSeconds = 1500.4;
    estimate.dSessionSeconds = 12345.6;
    const std::string warning = zisim::LongRunWarning(estimate, 4);
    EXPECT_NE(warning.find("about 13,846 s on an optimised build (1,500 s of set-up, 12,346 s "
                           "of session)"),
              std::string::npos)
        << warning;

    zisim::SimReport report;
    report.options.dChurn = 12500;
    report.options.nLists = 10000;
    report.options.nListSize = 1000;
    report.options.nMaxUnused = 100000;
    EXPECT_NE(zisim::ReportText(report).find("10,000 watchlists of 1,000, churn 12,500/s"),
              std::string::npos)
        << zisim::ReportText(report);
    EXPECT_NE(zisim::ReportText(report).find("unused store maximum 100,000\n"), std::string::npos)
        << zisim::ReportText(report);
    EXPECT_EQ(zisim::CSweep::MaximumLabel(100000), "100,000");
}

TEST(SimChartTest, ReportsFitTheTerminalAndStayPlainOffOne) {
    zisim::SimReport report;
    report.options.nMinutes = 1;
    report.frontEnd.nWindowOpens = 0;
    const std::string plain = zisim::ReportText(report);
    EXPECT_NE(plain.find(" 1 simulated minute, "), std::string::npos);
    EXPECT_NE(plain.find("no window opens"), std::string::npos);
    EXPECT_EQ(plain.find("per 1,000 window opens"), std::string::npos);
    // With room enough, the plain layout.
    EXPECT_EQ(zisim::ReportText(report, 1000), plain);

    for (int width : {60, 80, 100}) {
        SCOPED_TRACE(width);
        const std::string fitted = zisim::ReportText(report, width);
        std::istringstream lines(fitted);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(zisim::TextColumns(line), width) << line;
        // The same words, only broken differently.
        std::istringstream a(plain), b(fitted);
        EXPECT_EQ(std::vector<std::string>(std::istream_iterator<std::string>(a), {}),
                  std::vector<std::string>(std::istream_iterator<std::string>(b), {}));
    }
}

TEST(SimChartTest, SweepTablesFitTheTerminal) {
    const std::vector<zisim::SimReport> runs = MaximaRuns(5);
    for (zisim::SweepOver over : {zisim::SweepOver::Maxima, zisim::SweepOver::Symbols}) {
        for (int width : {50, 80}) {
            SCOPED_TRACE(width);
            std::istringstream lines(zisim::CSweep::Table(runs, over, width));
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(zisim::TextColumns(line), width) << line;
        }
    }
    // Off a terminal the maxima table keeps its one-line header, which scripts read.
    const std::string plain = zisim::CSweep::Table(runs);
    EXPECT_NE(plain.find("   maximum binds/1k opens saved/1k opens   reused"), std::string::npos);
}

TEST(SimChartTest, TheProgressBarStaysWithinTheTerminal) {
    for (int columns : {20, 40, 80, 200}) {
        SCOPED_TRACE(columns);
        zisim::CProgressBar bar(false, columns);
        bar.SetLabel("symbols 1,000,000 (4/4)");
        for (long done : {0L, 37L, 100L}) {
            const std::string line = bar.Line(done, 100);
            EXPECT_LT(zisim::TextColumns(line), columns) << line;
            EXPECT_NE(line.find('%'), std::string::npos) << line;
        }
    }
    zisim::CProgressBar wide(false, 200);
    wide.SetLabel("simulating");
    EXPECT_EQ(wide.Line(50, 100).rfind("simulating [################................]", 0), 0u);
}

} // namespace

#endif // ZI_HAVE_SIMULATOR
