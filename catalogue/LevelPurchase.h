// How many levels one level-up tap buys: one, ten or as many as the gold pays (the player's level
// step), never past a cap, each level at its own price.
#pragma once

#include <functional>

enum class LevelStep : int {
    One = 0,
    Ten = 1,
    Max = 2,
};

struct LevelPurchase {
    // Levels bought; 0 when not even the first is affordable (or the cap is reached).
    int levels = 0;
    // The sum of those levels' prices.
    double price = 0;

    // The gold price of the level-up from that level.
    using PriceAt = std::function<double(int level)>;

    // Max buys at most this many levels a tap, so a level priced at nothing cannot hold a tap for ever.
    static constexpr int kMaxLevelsPerTap = 1000;

    // From `level`, buying the step's levels in turn while the gold held pays for the next one, and
    // stopping at `cap` (the highest level).
    static LevelPurchase Plan(LevelStep step, int level, int cap, double gold, const PriceAt& priceAt);
    // What a level-up button shows: the plan, or the next level alone when the gold does not reach it
    // (a tap then shows the refusal); no levels at the cap.
    static LevelPurchase Quote(LevelStep step, int level, int cap, double gold, const PriceAt& priceAt);
    // ×1, then ×10, then Max, then ×1 again.
    static LevelStep Next(LevelStep step);
};
