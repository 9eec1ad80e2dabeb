// CLabelLayout: places the texts of a chart so that no two overlap. Each text is a box
// estimated from its length and font size (a character is taken as 0.6 em wide, which
// covers digits and most letters of a sans-serif face, and a line as 1.2 em high); a text
// goes to the first of its candidate positions whose box meets no box placed before it.
// Owns the boxes placed; Place and Reserve change them.
#pragma once

#include <string>
#include <vector>

namespace zisim {

enum class Anchor { Start, Middle, End };

struct LabelBox {
    double dLeft = 0;
    double dTop = 0;
    double dRight = 0;
    double dBottom = 0;
    bool Meets(const LabelBox& other) const {
        return dLeft < other.dRight && other.dLeft < dRight && dTop < other.dBottom &&
               other.dTop < dBottom;
    }
};

// The box of `text` drawn at (x, y) with its baseline at y (or its middle, with `middle`).
LabelBox TextBox(double x, double y, const std::string& text, double fontSize, Anchor anchor,
                 bool middle = false);

class CLabelLayout {
public:
    struct Candidate {
        double dX;
        double dY;
    };

    // Keeps the area of something drawn (a title, a bar) free of later labels.
    void Reserve(const LabelBox& box) { m_vecBoxes.push_back(box); }
    // The first candidate whose box is free; the last one when none is.
    Candidate Place(const std::vector<Candidate>& candidates, const std::string& text,
                    double fontSize, Anchor anchor);
    // The lowest point of every box placed, for the height of the chart.
    double Bottom() const;

private:
    std::vector<LabelBox> m_vecBoxes;
};

} // namespace zisim
