/*
 * Estimates the boxes of chart texts and picks positions for them. Place measures each candidate
 * with TextBox against the boxes kept so far and adds the chosen one, so earlier labels win and
 * the order of calls matters. Areas passed to Reserve are avoided only by labels placed
 * afterwards.
 */
#include "sim/report/LabelLayout.h"

#include <algorithm>

#include "sim/report/TextLayout.h"

namespace zisim {

namespace {

const double kCharWidth = 0.6; // em
const double kAscent = 0.9;    // em above the baseline, with room for accents
const double kDescent = 0.3;   // em below it

} // namespace

LabelBox TextBox(double x, double y, const std::string& text, double fontSize, Anchor anchor,
                 bool middle) {
    // Five columns at size 10 give a width of 30 and a height of 12, from y - 9 to y + 3 around a
    // baseline.
    const double width = kCharWidth * fontSize * TextColumns(text);
    LabelBox box;
    box.dLeft = anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - width / 2 : x - width;
    box.dRight = box.dLeft + width;
    const double height = (kAscent + kDescent) * fontSize;
    box.dTop = middle ? y - height / 2 : y - kAscent * fontSize;
    box.dBottom = box.dTop + height;
    return box;
}

CLabelLayout::Candidate CLabelLayout::Place(const std::vector<Candidate>& candidates,
                                            const std::string& text, double fontSize,
                                            Anchor anchor) {
    for (const Candidate& candidate : candidates) {
        const LabelBox box = TextBox(candidate.dX, candidate.dY, text, fontSize, anchor);
        const bool free =
            std::none_of(m_vecBoxes.begin(), m_vecBoxes.end(),
                         [&box](const LabelBox& placed) { return placed.Meets(box); });
        // The address comparison recognises the last candidate, whose box is kept even when it
        // overlaps, so later labels still avoid it.
        if (free || &candidate == &candidates.back()) {
            m_vecBoxes.push_back(box);
            return candidate;
        }
    }
    return Candidate{0, 0};
}

double CLabelLayout::Bottom() const {
    double bottom = 0;
    for (const LabelBox& box : m_vecBoxes)
        bottom = std::max(bottom, box.dBottom);
    return bottom;
}

} // namespace zisim
