/*
 * Buys levels for weapons and walls on a test profile and checks what each purchase costs, changes
 * and refuses. The tests set level and gold directly, take a price or quote, buy, and then compare
 * level, gold and the refusal key. Several reload the profile from its store afterwards, which
 * shows that the purchase was saved and not just held in memory. Prices are whole numbers kept in
 * doubles, so gold is compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/GameMgr.h"
#include "screens/EconomyTestEnv.h"
#include "screens/LevelUp.h"

namespace {

class LevelUpTest : public EconomyTest {};

TEST_F(LevelUpTest, PriceFollowsTheUpgradeRate) {
    for (int level : {1, 10, 50})
        EXPECT_EQ(LevelUp::GetPrice(1, level), std::round(GameMgr::GetUpgradeGoldRate(1, level) * 100))
            << level;
    EXPECT_EQ(LevelUp::GetPrice(1, 1), 100) << "a level-1 weapon costs one kill's gold";
}

// Levels whose curve lands a hair above a whole price for the weapon's unit price and for both wall
// rows: holding exactly the whole price shown buys the level and leaves no gold.
TEST_F(LevelUpTest, ExactlyTheShownPriceBuysLevelsWhoseRawPriceIsAHairAbove) {
    const int kLevels[] = {2, 3, 100, 137};
    // The levels below go up to 137, and a weapon at its grade's cap cannot be levelled, so the
    // weapon gets the highest grade. Its price must then be asked at that grade too.
    const int topGrade = GameMgr::GetGradeMax();
    InfoAmmo* weapon = user()->getAmmo(1);
    weapon->setGrade(topGrade);
    for (int level : kLevels) {
        const double raw = GameMgr::GetUpgradeGoldRate(topGrade, level) * 100;
        const double price = LevelUp::GetPrice(topGrade, level);
        // Makes sure the level still exercises the case: the raw price must have a fraction. If a
        // changed curve made it whole, the test would stop here instead of passing without testing
        // anything.
        ASSERT_GT(raw, std::floor(raw)) << "weapon level " << level;
        EXPECT_EQ(price, std::floor(raw)) << "weapon level " << level;
        weapon->setLevel(level);
        user()->setGoods(GOODS_GOLD, price, false);
        EXPECT_TRUE(LevelUp::Weapon(*weapon).outcome.isDone()) << "weapon level " << level;
        EXPECT_EQ(weapon->getLevel(), level + 1) << "weapon level " << level;
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0) << "weapon level " << level;
    }
    for (E_Wall kind : {WALL_MAX_HP, WALL_HEAL}) {
        InfoWall* wall = user()->getWall(kind);
        for (int level : kLevels) {
            // A wall has no grade of its own here: its rate is taken at grade 1 and multiplied by
            // the wall's own unit price instead of 100.
            const double raw = GameMgr::GetUpgradeGoldRate(1, level) * wall->getDataPrice();
            const double price = wall->getPrice(level);
            ASSERT_GT(raw, std::floor(raw)) << "wall " << kind << " level " << level;
            EXPECT_EQ(price, std::floor(raw)) << "wall " << kind << " level " << level;
            wall->setLevel(level);
            user()->setGoods(GOODS_GOLD, price, false);
            EXPECT_TRUE(LevelUp::Wall(*wall).isDone()) << "wall " << kind << " level " << level;
            EXPECT_EQ(wall->getLevel(), level + 1) << "wall " << kind << " level " << level;
            EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0) << "wall " << kind << " level " << level;
        }
    }
}

TEST_F(LevelUpTest, ExactGoldRaisesTheLevelAndIsSaved) {
    InfoAmmo* weapon = user()->getAmmo(1);
    user()->setGoods(GOODS_GOLD, LevelUp::GetPrice(1, 1), false);

    const LevelUp::WeaponResult result = LevelUp::Weapon(*weapon);
    ASSERT_TRUE(result.outcome.isDone());
    EXPECT_EQ(weapon->getLevel(), 2);
    EXPECT_EQ(weapon->getGrade(), 1) << "the grade stays";
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
    // The gain is the power added by the purchase, here the step from level 1 to level 2 at grade
    // 1.
    EXPECT_DOUBLE_EQ(result.gain, weapon->getPower(1, 2) - weapon->getPower(1, 1));
    EXPECT_GT(result.gain, 0);

    reloadFromStore();
    EXPECT_EQ(user()->getAmmo(1)->getLevel(), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
}

TEST_F(LevelUpTest, RefusalsTakeNothing) {
    struct Case {
        const char* name;
        int level;
        // Subtracted from the price to get the gold held: 1 leaves the player one short, while
        // -1e9 leaves a billion more than the price.
        double goldBelowPrice;
        const char* refusal;
    };
    const int maxLevel = GameMgr::GetGradeData(1)->getMaxLevel();
    // The poor weapon at the cap fails both conditions and must report the cap, so the cap is
    // tested before the gold. Otherwise the player would be told to collect gold for a level that
    // cannot be bought.
    for (const Case& c : {Case{"one gold short", 5, 1, "pool_gold"},
                          Case{"at the grade's cap, rich", maxLevel, -1e9, "level_up_max_error"},
                          Case{"at the grade's cap, poor", maxLevel, 1, "level_up_max_error"}}) {
        InfoAmmo* weapon = user()->getAmmo(1);
        weapon->setLevel(c.level);
        user()->setGoods(GOODS_GOLD, std::ceil(LevelUp::GetPrice(1, c.level)) - c.goldBelowPrice, false);
        const double gold = user()->getGoods(GOODS_GOLD);
        const LevelUp::WeaponResult result = LevelUp::Weapon(*weapon);
        ASSERT_FALSE(result.outcome.isDone()) << c.name;
        EXPECT_STREQ(result.outcome.refusal(), c.refusal) << c.name;
        EXPECT_EQ(weapon->getLevel(), c.level) << c.name;
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), gold) << c.name;
    }
}

TEST_F(LevelUpTest, WallRowPaysItsOwnPrice) {
    InfoWall* wall = user()->getWall(WALL_MAX_HP);
    const double price = wall->getPrice(1);
    user()->setGoods(GOODS_GOLD, price - 1, false);
    const Outcome refused = LevelUp::Wall(*wall);
    ASSERT_FALSE(refused.isDone());
    EXPECT_STREQ(refused.refusal(), "pool_gold");
    EXPECT_EQ(wall->getLevel(), 1);

    user()->setGoods(GOODS_GOLD, price, false);
    ASSERT_TRUE(LevelUp::Wall(*wall).isDone());
    EXPECT_EQ(wall->getLevel(), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
    reloadFromStore();
    EXPECT_EQ(user()->getWall(WALL_MAX_HP)->getLevel(), 2);
}

// The gold of `levels` levels bought in turn from `level`, each at its own price.
template <typename PriceAt>
double sumOfPrices(int level, int levels, PriceAt priceAt) {
    double sum = 0;
    // Starts with the price at the current level, which pays for the step to the next one:
    // sumOfPrices(5, 10, price) adds the prices at levels 5 to 14 and ends at level 15.
    for (int i = 0; i < levels; ++i)
        sum += priceAt(level + i);
    return sum;
}

TEST_F(LevelUpTest, TenAndMaxBuyWhatTheGoldPaysLevelByLevelUpToTheCapWithOneSave) {
    const int cap = GameMgr::GetGradeData(1)->getMaxLevel();
    const auto price = [](int level) { return LevelUp::GetPrice(1, level); };
    struct Case {
        const char* name;
        LevelStep step;
        int level;
        double gold;
        // Levels the purchase is expected to buy, which can be fewer than the step asks for.
        int bought;
    };
    // One gold short of ten levels still buys nine, because the levels are paid in turn and just
    // the last one is out of reach. Near the cap the step is cut: from cap - 3, Ten buys 3. A rich
    // Max from level 5 ends exactly at the cap, so it buys cap - 5.
    const Case cases[] = {
        {"x10, exact", LevelStep::Ten, 5, sumOfPrices(5, 10, price), 10},
        {"x10, one short", LevelStep::Ten, 5, sumOfPrices(5, 10, price) - 1, 9},
        {"x10, rich, near the cap", LevelStep::Ten, cap - 3, 1e15, 3},
        {"Max, exact for 20", LevelStep::Max, 5, sumOfPrices(5, 20, price), 20},
        {"Max, one short of 20", LevelStep::Max, 5, sumOfPrices(5, 20, price) - 1, 19},
        {"Max, rich", LevelStep::Max, 5, 1e15, cap - 5},
        {"x1, rich", LevelStep::One, 5, 1e15, 1},
    };
    for (const Case& c : cases) {
        // Fetched again in each pass, since the pass before ended by reloading the profile.
        InfoAmmo* weapon = user()->getAmmo(1);
        weapon->setLevel(c.level);
        user()->setGoods(GOODS_GOLD, c.gold, false);
        // The quote must be taken before the purchase, because it depends on the level and gold
        // that the purchase changes.
        const LevelPurchase quote = LevelUp::GetWeaponQuote(*weapon, c.step);
        EXPECT_EQ(quote.levels, c.bought) << c.name << ": the button shows what a tap buys";
        const LevelUp::WeaponResult result = LevelUp::Weapon(*weapon, c.step);
        ASSERT_TRUE(result.outcome.isDone()) << c.name;
        EXPECT_EQ(weapon->getLevel(), c.level + c.bought) << c.name;
        // Exact comparison works even for 1e15 gold: whole numbers up to 2^53, about 9e15, have no
        // rounding error in a double.
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), c.gold - sumOfPrices(c.level, c.bought, price)) << c.name;
        EXPECT_EQ(quote.price, sumOfPrices(c.level, c.bought, price)) << c.name;
        EXPECT_DOUBLE_EQ(result.gain, weapon->getPower(1, weapon->getLevel()) - weapon->getPower(1, c.level))
            << c.name;
        reloadFromStore();
        EXPECT_EQ(user()->getAmmo(1)->getLevel(), c.level + c.bought) << c.name << ": saved";
    }
}

TEST_F(LevelUpTest, ManyLevelStepsRefuseAsOneLevelDoes) {
    const int cap = GameMgr::GetGradeData(1)->getMaxLevel();
    InfoAmmo* weapon = user()->getAmmo(1);
    for (LevelStep step : {LevelStep::Ten, LevelStep::Max}) {
        weapon->setLevel(5);
        user()->setGoods(GOODS_GOLD, LevelUp::GetPrice(1, 5) - 1, false);
        const LevelPurchase quote = LevelUp::GetWeaponQuote(*weapon, step);
        // A quote of 0 levels is kept for the cap. When gold is the obstacle the quote is one
        // level at its price, although buying it is refused.
        EXPECT_EQ(quote.levels, 1) << "short of one level, the button shows that level";
        EXPECT_EQ(quote.price, LevelUp::GetPrice(1, 5));
        EXPECT_STREQ(LevelUp::Weapon(*weapon, step).outcome.refusal(), "pool_gold");
        EXPECT_EQ(weapon->getLevel(), 5);
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), LevelUp::GetPrice(1, 5) - 1);

        weapon->setLevel(cap);
        user()->setGoods(GOODS_GOLD, 1e15, false);
        EXPECT_EQ(LevelUp::GetWeaponQuote(*weapon, step).levels, 0) << "nothing to buy at the cap";
        EXPECT_STREQ(LevelUp::Weapon(*weapon, step).outcome.refusal(), "level_up_max_error");
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), 1e15);

        InfoWall* wall = user()->getWall(WALL_HEAL);
        wall->setLevel(1);
        user()->setGoods(GOODS_GOLD, wall->getPrice(1) - 1, false);
        EXPECT_STREQ(LevelUp::Wall(*wall, step).refusal(), "pool_gold");
        EXPECT_EQ(wall->getLevel(), 1);
    }
}

TEST_F(LevelUpTest, WallRowsBuyTheirStepAtTheSumOfTheirPrices) {
    InfoWall* wall = user()->getWall(WALL_MAX_HP);
    // Takes the level as an argument instead of reading the wall's current one, so it stays usable
    // after the wall has been levelled.
    const auto price = [wall](int level) { return wall->getPrice(level); };
    user()->setGoods(GOODS_GOLD, sumOfPrices(1, 10, price), false);
    ASSERT_TRUE(LevelUp::Wall(*wall, LevelStep::Ten).isDone());
    EXPECT_EQ(wall->getLevel(), 11);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);

    // Seven levels from 11 cost the prices at 11 to 17. With one gold less, six are bought, the
    // wall stops at 17, and what remains is the price at 17 minus 1.
    user()->setGoods(GOODS_GOLD, sumOfPrices(11, 7, price) - 1, false);
    EXPECT_EQ(wall->getQuote(LevelStep::Max, user()->getGoods(GOODS_GOLD)).levels, 6);
    ASSERT_TRUE(LevelUp::Wall(*wall, LevelStep::Max).isDone());
    EXPECT_EQ(wall->getLevel(), 17);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), price(17) - 1);
    reloadFromStore();
    EXPECT_EQ(user()->getWall(WALL_MAX_HP)->getLevel(), 17);
}

}  // namespace
