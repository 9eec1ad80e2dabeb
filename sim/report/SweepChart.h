// CSweepChart: a sweep drawn as a self-contained SVG chart for a browser, in two panels over
// one axis of the swept values. Over the unused store's maxima: above, one bar per maximum
// for the binds it saved per 1,000 window opens (with the share of requests reused); below,
// the peak of stock keys alive that it costs. Over market sizes: above, the library's time
// per window open; below, its time per tick record. Every text is laid out so that none
// overlaps another (see CLabelLayout for how a text's box is reckoned).
//
// Owns a copy of the figures it draws; it only writes text.
#pragma once

#include <string>
#include <vector>

#include "sim/report/Sweep.h"

namespace zisim {

class CSweepChart {
public:
    explicit CSweepChart(const std::vector<SimReport>& runs, SweepOver over = SweepOver::Maxima);

    std::string Svg() const;

private:
    struct Point {
        std::string strAxis;  // the swept value
        double dUpper;        // the bar
        std::string strUpper; // its label, and a shorter one for narrow slots
        std::string strUpperShort;
        std::string strTip; // the bar's tooltip
        double dLower;      // the line's point
        std::string strLower;
    };
    struct Texts {
        std::string strTitle;
        std::string strCaption;
        std::string strUpperTitle; // above the panel, and along its axis
        std::string strUpperAxis;
        std::string strLowerTitle;
        std::string strLowerAxis;
        std::string strAxisTitle;
    };

    std::vector<Point> m_vecPoints;
    Texts m_texts;
};

} // namespace zisim
