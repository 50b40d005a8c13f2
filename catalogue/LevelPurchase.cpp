/*
 * Works out a level-up tap without spending anything: Plan sums prices level by level, Quote
 * builds on it for display, and Next cycles the step.
 */
#include "catalogue/LevelPurchase.h"

LevelPurchase LevelPurchase::Plan(LevelStep step, int level, int cap, double gold, const PriceAt& priceAt) {
    const int wanted = step == LevelStep::One ? 1 : (step == LevelStep::Ten ? 10 : kMaxLevelsPerTap);
    LevelPurchase purchase;
    while (purchase.levels < wanted && level + purchase.levels < cap) {
        const double next = priceAt(level + purchase.levels);
        // Tests the running total, not the single price: prices 10, 12, 14 with 30 gold buy two
        // levels for 22.
        if (purchase.price + next > gold) break;
        purchase.price += next;
        ++purchase.levels;
    }
    return purchase;
}

LevelPurchase LevelPurchase::Quote(LevelStep step, int level, int cap, double gold, const PriceAt& priceAt) {
    const LevelPurchase plan = Plan(step, level, cap, gold, priceAt);
    if (plan.levels > 0 || level >= cap) return plan;
    // Reached only when gold falls short of the first level.
    return {1, priceAt(level)};
}

LevelStep LevelPurchase::Next(LevelStep step) {
    switch (step) {
        case LevelStep::One:
            return LevelStep::Ten;
        case LevelStep::Ten:
            return LevelStep::Max;
        case LevelStep::Max:
            break;
    }
    return LevelStep::One;
}
