/*
 * Checks the random helpers against a fixed seed, so each run sees the same draws. The generator
 * is compared with std::mt19937 directly, then integer ranges are tested for reaching both ends
 * and real ranges for staying below their upper end. The generator is shared static state, so each
 * test seeds it before drawing.
 */
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(RandomTest, IsASeedableMersenneTwisterWithRawDrawTimesTwoToTheMinus32) {
    eng::Random::seed(1234);
    std::mt19937 reference(1234);
    // Each call must consume exactly one 32-bit output, or the two sequences drift apart. Scaling
    // by a power of two is exact in a double and maps the outputs into 0 up to, but not including,
    // 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(eng::Random::raw01(), std::ldexp(static_cast<double>(reference()), -32));

    eng::Random::seed(99);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(eng::Random::rangeInt(1, 1000));
    eng::Random::seed(99);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(eng::Random::rangeInt(1, 1000), first[static_cast<std::size_t>(i)]);
}

TEST(RandomTest, IntegerRangesIncludeBothBounds) {
    eng::Random::seed(7);
    struct Case {
        int low, high;
    };
    // The last two cases are the edges: equal bounds give a single value, and reversed bounds such
    // as 4 and 1 are treated as 1 to 4.
    for (const Case c : {Case{1, 2}, Case{-3, 3}, Case{5, 5}, Case{4, 1}}) {
        std::set<int> seen;
        // At most seven values are possible, so 500 draws leave practically no chance of missing
        // one.
        for (int i = 0; i < 500; ++i)
            seen.insert(eng::Random::rangeInt(c.low, c.high));
        const int lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
        EXPECT_EQ(*seen.begin(), lo) << c.low << ".." << c.high;
        EXPECT_EQ(*seen.rbegin(), hi) << c.low << ".." << c.high;
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(hi - lo + 1));
    }
}

TEST(RandomTest, RealRangesAreHalfOpen) {
    eng::Random::seed(11);
    // Starts inverted so that the first draw replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 5000; ++i) {
        const float v = eng::Random::rangeReal(50.0f, 700.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 50.0f);
    EXPECT_LT(highest, 700.0f);
    EXPECT_GT(highest - lowest, 600.0f);
    // A range too narrow for float steps still never yields its upper bound.
    const float low = 1.0f, high = std::nextafter(1.0f, 2.0f);
    // The bounds are neighbouring floats, so low is the only value allowed. Plain low + r * (high
    // - low) would round up to high for larger r.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(eng::Random::rangeReal(low, high), low);
    // An empty range returns its bound, the one case here where the upper end comes back.
    EXPECT_EQ(eng::Random::rangeReal(3.0f, 3.0f), 3.0f);
}

}  // namespace
