// CSweepChart: a sweep drawn as a self-contained SVG chart for a browser, in two panels over
// one axis of maxima: above, one bar per maximum of the unused store for the binds it saved
// per 1,000 window opens (with the share of requests reused); below, the peak of stock keys
// alive that the maximum costs. Owns a copy of the figures it draws; it only writes text.
#pragma once

#include <string>
#include <vector>

#include "sim/Report.h"

namespace zisim {

class CSweepChart {
public:
    explicit CSweepChart(const std::vector<SimReport>& runs);

    std::string Svg() const;
    // Writes Svg() to `path`; false when the file cannot be written.
    bool Write(const std::string& path) const;

private:
    struct Point {
        std::string strLabel;
        double dSaved;
        double dBinds;
        double dReused;
        int nPeakAlive;
    };

    std::vector<Point> m_vecPoints;
    std::string m_strCaption;
};

} // namespace zisim
