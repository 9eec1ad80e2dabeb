/*
 * Builds its ranges, counts and normal values on Uniform, so one added, dropped or reordered draw
 * shifts what a seed gives from there on.
 */
#include "sim/session/Random.h"

#include <cmath>

namespace zisim {

CRandom::CRandom(std::uint32_t seed) : m_engine(seed) {}

double CRandom::Uniform() {
    // 27 bits of one output and 26 of the next make a 53-bit integer; divided by 2^53 it never
    // reaches 1.
    const std::uint64_t high = m_engine() >> 5;
    const std::uint64_t low = m_engine() >> 6;
    return static_cast<double>((high << 26) | low) / 9007199254740992.0;
}

int CRandom::Below(int bound) {
    if (bound <= 0)
        return 0;
    const int value = static_cast<int>(Uniform() * bound);
    return value < bound ? value : bound - 1;
}

int CRandom::Count(double mean) {
    if (mean <= 0.0)
        return 0;
    const double whole = std::floor(mean);
    return static_cast<int>(whole) + (Chance(mean - whole) ? 1 : 0);
}

int CRandom::Poisson(double mean) {
    if (mean <= 0.0)
        return 0;
    if (mean < 30.0) {
        const double limit = std::exp(-mean);
        int count = 0;
        // Counts the draws that keep the product above the limit: for mean 1 (limit 0.368), draws
        // 0.8, 0.5, 0.5 give 0.8, 0.4, 0.2, so 2.
        for (double product = Uniform(); product > limit; product *= Uniform())
            ++count;
        return count;
    }
    const double value = std::round(mean + std::sqrt(mean) * Normal());
    // Clamped before the cast, since converting an out-of-range double to int is undefined.
    return value <= 0.0 ? 0 : value >= 2147483647.0 ? 2147483647 : static_cast<int>(value);
}

double CRandom::Normal() {
    // 1 - Uniform() lies in (0, 1], which keeps log away from 0.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
    return radius * std::cos(6.283185307179586 * Uniform());
}

std::uint32_t DeriveSeed(std::uint32_t seed, std::uint32_t stream) {
    // SplitMix-style mixing: neighbouring seeds and streams give unrelated sequences.
    std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32 | stream) + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
}

} // namespace zisim
