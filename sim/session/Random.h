// CRandom: the simulator's source of chance. Owns one Mersenne Twister, whose sequence the
// C++ standard fixes for every seed, and derives doubles and ranges from it by hand, so a
// seed gives the same run with every standard library. Every draw changes its state.
#pragma once

#include <cstdint>
#include <random>

namespace zisim {

class CRandom {
public:
    explicit CRandom(std::uint32_t seed);

    std::uint32_t Next() { return m_engine(); }
    // Uniform in [0, 1), 53 bits.
    double Uniform();
    // Uniform in [0, bound); 0 for a bound of 0 or less.
    int Below(int bound);
    // Uniform in [low, high].
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(double probability) { return Uniform() < probability; }
    // A whole count whose mean is `mean`: its whole part, plus one with the chance of the
    // fraction.
    int Count(double mean);
    // A count of events that come at random with `mean` per period: exact below a mean of
    // 30, the normal curve of the same mean and spread above it.
    int Poisson(double mean);
    // Standard normal (mean 0, spread 1).
    double Normal();

private:
    std::mt19937 m_engine;
};

// A seed for one part of a run, so that the market and the front end draw from streams
// that do not disturb each other.
std::uint32_t DeriveSeed(std::uint32_t seed, std::uint32_t stream);

} // namespace zisim
