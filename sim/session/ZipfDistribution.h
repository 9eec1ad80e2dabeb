// CZipfDistribution: ranks 0..n-1 drawn with weight 1 / (rank + 1)^exponent, so that a few
// symbols take most of the attention, as on a real trading floor. Owns the cumulative
// weights; drawing changes only the caller's CRandom.
#pragma once

#include <vector>

#include "sim/session/Random.h"

namespace zisim {

class CZipfDistribution {
public:
    CZipfDistribution(int count, double exponent);

    int Draw(CRandom& random) const;
    // The chance of drawing `rank`.
    double Probability(int rank) const;
    int Count() const { return static_cast<int>(m_vecCumulative.size()); }

private:
    std::vector<double> m_vecCumulative; // normalised, the last one is 1
};

} // namespace zisim
