// The shared random engine: one 32-bit Mersenne Twister for the whole process, seedable for reproducible
// runs.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static std::mt19937& engine();
    static void seed(std::uint32_t value);
    // A whole number in [low, high], both bounds included.
    static int rangeInt(int low, int high);
    // A real number in [low, high).
    static float rangeReal(float low, float high);
    // One raw 32-bit draw times 2^-32: a value in [0, 1).
    static double raw01();
};

}  // namespace eng
