#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace velkor::synth {

// A seeded random source whose draws are the same on every platform: the engine is fully
// specified by the standard, and the draws below avoid the library's distributions, whose
// algorithms differ between implementations.
class SynthRandom {
public:
    explicit SynthRandom(std::uint64_t seed)
        : engine_(seed) {}

    // A seed for an independent stream of its own (splitmix64 of seed and stream), so that
    // switching one part of a recording on or off leaves the others' draws as they were.
    static std::uint64_t StreamSeed(std::uint64_t seed, std::uint64_t stream) {
        std::uint64_t z = seed + (stream + 1) * 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t Next() { return engine_(); }
    // In [0, 1).
    double Unit() { return std::ldexp(static_cast<double>(engine_() >> 11), -53); }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // lo to hi, both included; lo <= hi.
    std::int64_t Int(std::int64_t lo, std::int64_t hi) {
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<std::int64_t>(span == 0 ? engine_() : engine_() % span);
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_() >> 56); }
    bool Chance(double probability) { return Unit() < probability; }
    // Normally distributed with mean 0 (Box-Muller).
    double Normal(double sd) {
        const double u1 = 1.0 - Unit(); // in (0, 1]: the logarithm stays finite
        const double u2 = Unit();
        return sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937_64 engine_;
};

} // namespace velkor::synth
