/*
 * Scales the row's base value and price to a level through GameMgr, and passes that price curve to
 * LevelPurchase, which works out what a tap buys or its button shows.
 */
#include "catalogue/InfoWall.h"

#include <climits>

#include "catalogue/GameMgr.h"

double InfoWall::getValue(int level) const {
    return getDataValue() * GameMgr::GetUpgradeStatRate(1, level);
}

double InfoWall::getPrice(int level) const {
    return GameMgr::GetUpgradePrice(getDataPrice(), 1, level);
}

LevelPurchase InfoWall::getPurchase(LevelStep step, double gold) const {
    // INT_MAX as the cap leaves the step and the gold as limits.
    return LevelPurchase::Plan(step, getLevel(), INT_MAX, gold,
                               [this](int level) { return getPrice(level); });
}

LevelPurchase InfoWall::getQuote(LevelStep step, double gold) const {
    return LevelPurchase::Quote(step, getLevel(), INT_MAX, gold,
                                [this](int level) { return getPrice(level); });
}
