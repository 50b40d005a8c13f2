/*
 * Checks the number rules of the game: growth by level, prices, stage modes, enemy bands, random
 * draws, and what lookups answer at and beyond the ends of their tables. GameMgr answers from
 * shared state, namely the profile fields, the tables filled by LoadData and the random generator.
 * A test therefore sets the field, the files or the seed before the call that depends on it.
 * Expected values are worked out by hand, and where the last binary digit matters they are
 * compared exactly.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "engine/base/Random.h"

namespace catalogue_test {
namespace {

using RulesTest = CatalogueTest;

TEST_F(RulesTest, ScalingCurveAtTheStartTuning) {
    struct Case {
        int level;
        double rate;
    };
    // 1 + 0.1 per level in the first block of 25, 0.2 per level in the second, and so on.
    for (const Case& c : {Case{1, 1.0}, Case{2, 1.1}, Case{25, 3.4}, Case{26, 3.5}, Case{27, 3.7},
                          Case{51, 8.5}, Case{1000, 2047.0}, Case{0, 1.0}, Case{-30, 1.0}}) {
        EXPECT_NEAR(GameMgr::GetUpgradeStatRate(1, c.level), c.rate, 1e-4 * c.rate) << "level " << c.level;
    }
    // Enemies grow by 0.2 a level in the first block: 1 + 25 × 0.2 = 6.
    EXPECT_NEAR(GameMgr::GetEnemyStatRate(1, 26, STAGE_MODE_NORMAL), 6.0, 1e-5);
    // The mode multiplies the curve, here by 4. In the next line it takes a quarter of 1.1.
    EXPECT_NEAR(GameMgr::GetEnemyStatRate(1, 26, STAGE_MODE_FEW), 24.0, 1e-5);
    EXPECT_NEAR(GameMgr::GetEnemyGoldRate(1, 2, STAGE_MODE_MANY), 0.275, 1e-6);
    EXPECT_NEAR(GameMgr::GetUpgradeGoldRate(1, 2), 2.75, 1e-6);
    // The grade takes no part.
    EXPECT_EQ(GameMgr::GetEnemyStatRate(9, 40, STAGE_MODE_NORMAL),
              GameMgr::GetEnemyStatRate(1, 40, STAGE_MODE_NORMAL));
}

TEST_F(RulesTest, CurveStepsRunInFloatThenDouble) {
    // Level 27 is 1 + 25 * 0.1 in float, then one double step of 0.2f: not the same as 3.7 in double.
    const double base = static_cast<double>(25.0f * (0.1f * 1.0f) + 1.0f);
    const double expected = base + static_cast<double>(0.1f * 2.0f);
    // Compared exactly on purpose. A change of type or of the order of the steps would alter the
    // last digits, which a tolerance would let pass.
    EXPECT_EQ(GameMgr::GetUpgradeStatRate(1, 27), expected);
}

TEST_F(RulesTest, BlockLengthBelowOneCountsAsOne) {
    // With blocks of one level, level 3 adds 0.1 and then 0.2.
    const double oneLevelBlocks = [this] {
        // The fixture's profile supplies the block length for the player's curve, and the value
        // set here stays until it is changed again.
        profile.myUnit = 1;
        return GameMgr::GetUpgradeStatRate(1, 3);
    }();
    EXPECT_NEAR(oneLevelBlocks, 1.3, 1e-6);
    // NaN is in the list because it fails each ordinary comparison, so a plain test for "less than
    // 1" would let it through.
    for (float unit : {0.0f, 0.5f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                       -std::numeric_limits<float>::infinity()}) {
        profile.myUnit = unit;
        // Enemies and gold have block lengths of their own. For these two the test asks just for a
        // finite result.
        profile.enemyUnit = unit;
        profile.goldUnit = unit;
        EXPECT_EQ(GameMgr::GetUpgradeStatRate(1, 3), oneLevelBlocks) << unit;
        EXPECT_TRUE(std::isfinite(GameMgr::GetEnemyStatRate(1, 3, STAGE_MODE_NORMAL)));
        EXPECT_TRUE(std::isfinite(GameMgr::GetUpgradeGoldRate(1, 3)));
    }
    // A block longer than any level is one block.
    profile.myUnit = std::numeric_limits<float>::infinity();
    // Both steps stay in the first block: 1 + 2 × 0.1, where blocks of one level gave 1.3.
    EXPECT_NEAR(GameMgr::GetUpgradeStatRate(1, 3), 1.2, 1e-6);
}

TEST_F(RulesTest, UpgradePriceIsTheNearestWholeAmount) {
    struct Case {
        double base;
        int level;
        double price;
    };
    // Level 1 has a rate of exactly 1, so the base is the raw price; level 2 has 2.75 a hair above.
    const double odd = 4503599627370497.0;  // 2^52 + 1: adding a half and flooring would give 2^52 + 2
    // The rate at level 2 is a hair above 2.75, so rounding up would make 276 of the first case.
    // 0.49999999999999994 is the last double below a half, and adding 0.5 to it would round to 1.
    // The ties 2.5 and 3.5 go to the even number. 1e300 fits no integer type, so the rounding has
    // to stay in double.
    for (const Case& c : {Case{100, 2, 275}, Case{500, 2, 1375}, Case{400, 2, 1100}, Case{274.9999, 1, 275},
                          Case{0.49999999999999994, 1, 0}, Case{2.5, 1, 2}, Case{3.5, 1, 4},
                          Case{odd, 1, odd}, Case{1e300, 1, 1e300}}) {
        EXPECT_EQ(GameMgr::GetUpgradePrice(c.base, 1, c.level), c.price) << c.base << " at level " << c.level;
    }
}

TEST_F(RulesTest, GlobalMultiplierScalesGoldAndDropsButNotPrices) {
    // Price and gold are read before the multiplier changes. Expecting 3 × gold afterwards takes
    // the starting multiplier to be 1.
    const double price = GameMgr::GetUpgradeGoldRate(1, 40);
    const double gold = GameMgr::GetEnemyGoldRate(1, 40, STAGE_MODE_NORMAL);
    profile.tmpRate = 3;
    EXPECT_NEAR(GameMgr::GetEnemyGoldRate(1, 40, STAGE_MODE_NORMAL), 3 * gold, 1e-9 * gold);
    EXPECT_NEAR(GameMgr::GetUpgradeGoldRate(1, 40), price, 1e-9 * price);
    EXPECT_FLOAT_EQ(GameMgr::GetStageModeCoinProb(STAGE_MODE_FEW), 3 * (1.0f / 30));
    EXPECT_FLOAT_EQ(GameMgr::GetStageModeRubyProb(STAGE_MODE_MANY), 3 * (1.0f / 4800));
    // Without a multiplier the price still has a value.
    profile.tmpRate = 0;
    // A multiplier of 0 stops the gold completely but leaves the price as it was, so the price
    // must not depend on dividing by it.
    EXPECT_NEAR(GameMgr::GetUpgradeGoldRate(1, 40), price, 1e-9 * price);
    EXPECT_EQ(GameMgr::GetEnemyGoldRate(1, 40, STAGE_MODE_NORMAL), 0.0);
}

TEST_F(RulesTest, StageModeTable) {
    struct Case {
        int mode;
        float rate, speed, delay, ruby, coin;
    };
    // Mode 7 does not exist and answers with the values of mode 2.
    for (const Case& c : {Case{0, 4.0f, 0.6f, 4.0f, 1.0f / 300, 1.0f / 30},
                          Case{1, 1.0f, 0.8f, 1.0f, 1.0f / 1200, 1.0f / 120},
                          Case{2, 0.25f, 1.0f, 0.25f, 1.0f / 4800, 1.0f / 480},
                          Case{7, 0.25f, 1.0f, 0.25f, 1.0f / 4800, 1.0f / 480}}) {
        const auto mode = static_cast<StageMode>(c.mode);
        // GetStageModeDelay takes no mode and reads it from the profile, while the other calls use
        // their argument. Both are set so that one row can check them all.
        profile.stageMode = c.mode;
        EXPECT_EQ(GameMgr::GetStageModeRate(mode), c.rate) << c.mode;
        EXPECT_EQ(GameMgr::GetStageModeSpeedRate(mode), c.speed) << c.mode;
        EXPECT_EQ(GameMgr::GetStageModeDelay(), c.delay) << c.mode;
        EXPECT_EQ(GameMgr::GetStageModeRubyProb(mode), c.ruby) << c.mode;
        EXPECT_EQ(GameMgr::GetStageModeCoinProb(mode), c.coin) << c.mode;
    }
    EXPECT_EQ(GameMgr::GetStageModeCount(), 1);
    EXPECT_EQ(GameMgr::GetWallHealCoolTime(), 1.0f);
}

TEST_F(RulesTest, StageEnemyTable) {
    // The whole table as the rules give it: both kinds of every band, checked at both ends of the band.
    struct Band {
        int from, to, first, second;
    };
    // At each border one of the two kinds moves up, in turn: the second at 51, the first at 101,
    // the second at 151. The step at 51 is the odd one, from 1 to 11, and the later ones are by
    // one. Checking both ends of a band catches a border that is off by one level.
    const Band bands[] = {{1, 50, 1, 1},     {51, 100, 1, 11},  {101, 150, 2, 11},  {151, 200, 2, 12},
                          {201, 250, 3, 12}, {251, 300, 3, 13}, {301, 350, 4, 13},  {351, 400, 4, 14},
                          {401, 450, 5, 14}, {451, 500, 5, 15}, {501, 550, 6, 15},  {551, 600, 6, 16},
                          {601, 650, 7, 16}, {651, 700, 7, 17}, {701, 750, 8, 17},  {751, 800, 8, 18},
                          {801, 850, 9, 18}, {851, 900, 9, 19}, {901, 950, 10, 19}, {951, 1000, 10, 20}};
    for (const Band& band : bands) {
        for (int level : {band.from, band.to}) {
            EXPECT_EQ(GameMgr::GetStageEnemy(level, 1), band.first) << "level " << level;
            EXPECT_EQ(GameMgr::GetStageEnemy(level, 2), band.second) << "level " << level;
        }
    }
    struct Case {
        int level, pick, kind;
    };
    for (const Case& c : {// Levels beyond the table belong to its end bands.
                          Case{5000, 2, 20}, Case{-3, 2, 1}, Case{0, 1, 1},
                          // A pick of 1 or less is the first kind, anything else the second.
                          Case{600, 0, 6}, Case{600, -4, 6}, Case{600, 3, 16}}) {
        EXPECT_EQ(GameMgr::GetStageEnemy(c.level, c.pick), c.kind) << c.level << " pick " << c.pick;
    }
}

TEST_F(RulesTest, LookupsFallBackToAnEdgeRow) {
    TempResources resources;
    ASSERT_TRUE(GameMgr::LoadData());
    // The edge differs by table. An unknown weapon gives the first row, shop items and grades give
    // the last, and enemies and walls give the row with index 1. One shared fallback for all of
    // them would change these answers.
    EXPECT_EQ(GameMgr::GetAmmoInfo(99), GameMgr::GetAmmoInfo().front());
    EXPECT_EQ(GameMgr::GetAmmoInfo(3)->getIndex(), 3);
    EXPECT_EQ(GameMgr::GetPartInfo(99)->getIndex(), 9);
    EXPECT_EQ(GameMgr::GetEnemyInfo(99)->getIndex(), 1);
    EXPECT_EQ(GameMgr::GetWallInfo(99)->getIndex(), 1);
    EXPECT_EQ(GameMgr::GetShopInfo(99), GameMgr::GetShopInfo().back());
    EXPECT_EQ(GameMgr::GetShopInfo(2)->getIndex(), 2);
    EXPECT_EQ(GameMgr::GetGradeData(99), GameMgr::GetGradeInfo().back());
    EXPECT_EQ(GameMgr::GetGradeMax(), 3);
    // Maximum levels 10, 20 and 30.
    struct Case {
        int level, grade;
    };
    // The maximum level still belongs to its grade: 10 is grade 1 and 11 is grade 2. Levels above
    // the last maximum stay in the last grade, and negative ones fall into the first.
    for (const Case& c :
         {Case{1, 1}, Case{10, 1}, Case{11, 2}, Case{15, 2}, Case{30, 3}, Case{31, 3}, Case{-5, 1}}) {
        EXPECT_EQ(GameMgr::GetGrade(c.level), c.grade) << c.level;
    }
}

TEST_F(RulesTest, EmptyTablesAnswerWithASharedZeroRecord) {
    TempResources resources;
    // One bad weapon file is enough. LoadData reports failure, and the walls, shop, grades,
    // enemies and parts checked below are empty as well.
    resources.put("ammo", "faults/ammo_root_object.txt");
    ASSERT_FALSE(GameMgr::LoadData());
    ASSERT_TRUE(GameMgr::GetAmmoInfo().empty());
    InfoAmmo* ammo = GameMgr::GetAmmoInfo(1);
    ASSERT_NE(ammo, nullptr);
    // Different indexes give the same object, so a value written through one pointer would show
    // through the other.
    EXPECT_EQ(ammo, GameMgr::GetAmmoInfo(2));
    EXPECT_EQ(ammo->getIndex(), 0);
    EXPECT_EQ(ammo->getDataPower(), 0.0f);
    EXPECT_EQ(ammo->getLevel(), 0);
    EXPECT_EQ(ammo->getGrade(), 0);
    EXPECT_EQ(GameMgr::GetWallInfo(1)->getLevel(), 0);
    ASSERT_NE(GameMgr::GetShopInfo(1), nullptr);
    EXPECT_EQ(GameMgr::GetShopInfo(1)->getRewardCount(), 0);
    ASSERT_NE(GameMgr::GetGradeData(1), nullptr);
    EXPECT_EQ(GameMgr::GetGradeData(1)->getMaxLevel(), 0);
    EXPECT_EQ(GameMgr::GetEnemyInfo(1)->getLife(), 0.0f);
    EXPECT_EQ(GameMgr::GetPartInfo(1)->getDataEffect(), 0.0f);
    EXPECT_EQ(GameMgr::GetWallInfo(1)->getDataValue(), 0.0f);
    EXPECT_EQ(GameMgr::GetGrade(5), 0);
    EXPECT_EQ(GameMgr::GetGradeMax(), 0);
    EXPECT_EQ(GameMgr::GetMissionInfo(MISSION_GOLD, 1), nullptr);
    EXPECT_EQ(GameMgr::GetMissionMax(MISSION_GOLD), 0);
    // With a maximum of 0, a count of 0 has already reached it.
    EXPECT_TRUE(GameMgr::IsMissionMax(MISSION_GOLD, 0));
    EXPECT_EQ(GameMgr::GetResourcesName(RESOURCES_AMMO, 4), "NONE_TEXT");
}

TEST_F(RulesTest, GachaTable) {
    struct Case {
        int draw, goods, price, count;
    };
    // Draws 1 and 2 are paid with goods 3, draws 3 and 4 with goods 2. Ten at once cost less than
    // ten single draws: 45 against 50, and 950 against 1000. A draw number outside 1 to 4 gets a
    // price of 10000 and a reward count of 0.
    for (const Case& c : {Case{1, 3, 5, 1}, Case{2, 3, 45, 10}, Case{3, 2, 100, 1}, Case{4, 2, 950, 10},
                          Case{0, 2, 10000, 0}, Case{5, 2, 10000, 0}}) {
        for (ItemType type : {ITEM_AMMO, ITEM_PART}) {
            EXPECT_EQ(GameMgr::GetGachaPriceIndex(type, c.draw), c.goods) << c.draw;
            EXPECT_EQ(GameMgr::GetGachaPriceCount(type, c.draw), c.price) << c.draw;
            EXPECT_EQ(GameMgr::GetGachaRewardCount(type, c.draw), c.count) << c.draw;
        }
    }
}

TEST_F(RulesTest, GachaDraws) {
    eng::Random::seed(1234);
    // Draw 2 is the common draw of ten. Draw 3, used below, is the premium draw of one, which
    // leaves out kinds 1 to 3.
    const std::vector<int> ten = GameMgr::GetGachaIndex(ITEM_AMMO, 2);
    ASSERT_EQ(ten.size(), 10u);
    for (int kind : ten) {
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 10);
    }
    const std::vector<int> premium = GameMgr::GetGachaIndex(ITEM_PART, 3);
    ASSERT_EQ(premium.size(), 1u);
    EXPECT_GE(premium[0], 4);
    EXPECT_LE(premium[0], 10);
    EXPECT_TRUE(GameMgr::GetGachaIndex(ITEM_AMMO, 5).empty());
    EXPECT_TRUE(GameMgr::GetGachaIndex(ITEM_AMMO, 0).empty());

    // The same seed draws the same kinds.
    eng::Random::seed(1234);
    // Seeding again puts the generator back to where it was before the first draw, whatever was
    // drawn in between.
    EXPECT_EQ(GameMgr::GetGachaIndex(ITEM_AMMO, 2), ten);

    // Common odds: 0.5, 0.3, 0.17 and 0.03 shared by kinds 4 to 10; premium only 4 to 10.
    eng::Random::seed(99);
    // Indexed by kind, so place 0 stays unused and kind 10 needs the eleventh place.
    int counts[11] = {};
    const int draws = 2000;
    for (int i = 0; i < draws; ++i)
        for (int kind : GameMgr::GetGachaIndex(ITEM_AMMO, 2))
            ++counts[kind];
    // Each call draws ten, so 2000 calls make 20000 draws.
    const double n = draws * 10.0;
    // The tolerances in this group are more than four standard deviations wide. For a chance of
    // 0.5 over 20000 draws one deviation is about 0.0035. With the fixed seed, a pass or failure
    // repeats from run to run.
    EXPECT_NEAR(counts[1] / n, 0.5, 0.015);
    EXPECT_NEAR(counts[2] / n, 0.3, 0.015);
    EXPECT_NEAR(counts[3] / n, 0.17, 0.012);
    int rare = 0;
    for (int kind = 4; kind <= 10; ++kind) {
        // The rare share comes to about 600 draws over seven kinds, so a kind with none points to
        // a gap in the range.
        EXPECT_GT(counts[kind], 0) << kind;
        rare += counts[kind];
    }
    EXPECT_NEAR(rare / n, 0.03, 0.006);
    for (int i = 0; i < 200; ++i)
        for (int kind : GameMgr::GetGachaIndex(ITEM_PART, 4))
            EXPECT_GE(kind, 4);
}

TEST_F(RulesTest, ResourcePaths) {
    struct Case {
        int resource, type;
        const char* path;
    };
    // Type 0 of weapons and parts is the box, and other types put their number into the file name.
    // Unknown goods and unknown resources both fall back to the ruby icon.
    for (const Case& c :
         {Case{1, 1, "icon_gold.png"}, Case{1, 2, "icon_ruby.png"}, Case{1, 3, "icon_coin.png"},
          Case{1, 9, "icon_ruby.png"}, Case{2, 0, "icon_box.png"}, Case{2, 7, "weapon7.png"},
          Case{3, 0, "icon_box.png"}, Case{3, 10, "part10.png"}, Case{0, 1, "icon_ruby.png"},
          Case{4, 2, "icon_ruby.png"}}) {
        EXPECT_EQ(GameMgr::GetResourcesPath(static_cast<E_Resources>(c.resource), c.type), c.path)
            << c.resource << "/" << c.type;
    }
}

TEST_F(RulesTest, NamesFromTheStringTable) {
    ASSERT_TRUE(GameMgr::LoadData());
    struct Case {
        int resource, type;
        const char* english;
        const char* korean;
    };
    // Weapon 99 is missing and takes the name of the first row, as the lookup by index does.
    // Unknown goods and resources read "Unknown" in both languages.
    const std::vector<Case> cases = {
        {1, 1, "Gold", "골드"},       {1, 2, "Rubies", "루비"},        {1, 3, "Coins", "코인"},
        {1, 4, "Unknown", "Unknown"}, {5, 1, "Unknown", "Unknown"},    {2, 5, "Sniper rifle", "저격총"},
        {2, 99, "Pistol", "권총"},    {3, 7, "Stun rounds", "기절탄"},
    };
    for (eng::LanguageType language : {eng::LanguageType::ENGLISH, eng::LanguageType::KOREAN}) {
        eng::DeviceLanguage::setOverride(language);
        // Just the strings are loaded again, not the tables, so names have to be looked up at the
        // time of the call and not kept from LoadData.
        Language::LoadData();
        const bool korean = language == eng::LanguageType::KOREAN;
        for (const Case& c : cases) {
            EXPECT_EQ(GameMgr::GetResourcesName(static_cast<E_Resources>(c.resource), c.type),
                      korean ? c.korean : c.english);
        }
        EXPECT_EQ(GameMgr::GetStageGradeName(1), korean ? "브론즈" : "Bronze");
        EXPECT_EQ(GameMgr::GetStageGradeName(5), korean ? "다이아몬드" : "Diamond");
        // From grade 6 on, the name is a shared word with the grade less 5: grade 8 is Master 3.
        EXPECT_EQ(GameMgr::GetStageGradeName(6), korean ? "마스터 1" : "Master 1");
        EXPECT_EQ(GameMgr::GetStageGradeName(8), korean ? "마스터 3" : "Master 3");
        EXPECT_EQ(GameMgr::GetStageModeName(STAGE_MODE_FEW), korean ? "정예" : "Elite");
        EXPECT_EQ(GameMgr::GetStageModeName(STAGE_MODE_MANY), korean ? "물량" : "Swarm");
        // A mode outside the table has an empty name, although the rates treat such a mode like
        // the last one.
        EXPECT_EQ(GameMgr::GetStageModeName(static_cast<StageMode>(3)), "");
        EXPECT_EQ(GameMgr::GetShopName(static_cast<ShopType>(1)), korean ? "무료" : "Free");
    }
}

}  // namespace
}  // namespace catalogue_test
