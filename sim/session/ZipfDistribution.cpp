/*
 * Keeps running sums of the weights, scaled to end at 1, so that one uniform draw and a binary
 * search pick a rank.
 */
#include "sim/session/ZipfDistribution.h"

#include <algorithm>
#include <cmath>

namespace zisim {

CZipfDistribution::CZipfDistribution(int count, double exponent) {
    m_vecCumulative.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    double total = 0.0;
    for (int rank = 0; rank < count; ++rank) {
        total += 1.0 / std::pow(rank + 1.0, exponent);
        m_vecCumulative.push_back(total);
    }
    // For 3 ranks and exponent 1, the sums 1, 1.5, 1.833 become 0.545, 0.818, 1.
    for (double& weight : m_vecCumulative)
        weight /= total;
}

int CZipfDistribution::Draw(CRandom& random) const {
    if (m_vecCumulative.empty())
        return 0;
    const double point = random.Uniform();
    // Finds the first sum above the point: with those sums, 0.6 gives rank 1.
    auto found = std::upper_bound(m_vecCumulative.begin(), m_vecCumulative.end(), point);
    if (found == m_vecCumulative.end())
        --found;
    return static_cast<int>(found - m_vecCumulative.begin());
}

double CZipfDistribution::Probability(int rank) const {
    if (rank < 0 || rank >= Count())
        return 0.0;
    return m_vecCumulative[rank] - (rank > 0 ? m_vecCumulative[rank - 1] : 0.0);
}

} // namespace zisim
