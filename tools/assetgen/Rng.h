// A small deterministic generator (xorshift32), so every run draws and plays the same assets.
#pragma once

#include <cstdint>

class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next();
    // Uniform in [0, 1).
    double unit() { return next() * (1.0 / 4294967296.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int rangeInt(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }

private:
    uint32_t state_;
};
