#include "engine/base/Random.h"

#include <cmath>
#include <utility>

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Random::seed(std::uint32_t value) {
    engine().seed(value);
}

int Random::rangeInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(engine());
}

float Random::rangeReal(float low, float high) {
    if (!(low < high)) return low;
    const float value = low + static_cast<float>(raw01()) * (high - low);
    // Rounding to float can land on the upper bound; keep the range half-open.
    return value < high ? value : std::nextafter(high, low);
}

double Random::raw01() {
    return static_cast<double>(engine()()) * (1.0 / 4294967296.0);
}

}  // namespace eng
