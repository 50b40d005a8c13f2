/*
 * Checks the two purchases that change what a player can own: storage expansions and gacha draws.
 * A test sets the goods and the number of owned items, buys, and then compares the outcome with
 * the profile. A refused purchase carries a text key and must leave goods and items as they were.
 * Some tests reload the profile from the store to prove that payment and gain were both saved.
 * Draws take their numbers from the shared random generator, so tests that compare them with
 * expected results seed it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "catalogue/GameMgr.h"
#include "engine/base/Random.h"
#include "screens/EconomyTestEnv.h"
#include "screens/GachaPurchase.h"
#include "screens/StorageExpansion.h"

namespace {

class StorageTest : public EconomyTest {};

// In these cases the price is 10 rubies for each whole 50 places beyond the first 50. With 149
// places that is 2 whole fifties, so 10 rubies; with 150 it is 3, so 20. The pairs 149 and 150,
// and 199 and 200, pin the exact edges.
TEST_F(StorageTest, PriceStepsEveryFiftyPlaces) {
    struct Case {
        int capacity;
        int price;
    };
    for (const Case& c : {Case{100, 10}, Case{145, 10}, Case{149, 10}, Case{150, 20}, Case{199, 20},
                          Case{200, 30}, Case{245, 30}, Case{250, 40}}) {
        EXPECT_EQ(StorageExpansion::GetPrice(c.capacity), c.price) << c.capacity;
    }
}

TEST_F(StorageTest, TenPurchasesAtEachPriceStep) {
    // Each purchase adds 5 places, so ten lead from 100 to 150 at 10 rubies each and ten more from
    // 150 to 200 at 20 each: 100 + 200 = 300 rubies. A price step one purchase early or late would
    // break the sum.
    user()->setGoods(GOODS_RUBY, 10 * 10 + 10 * 20, false);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(StorageExpansion::Buy(ITEM_PART).isDone()) << i;
    EXPECT_EQ(user()->getPartStorage(), 200);
    EXPECT_EQ(user()->getAmmoStorage(), 100) << "only the chosen storage grows";
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 0) << "the exact price leaves nothing";
}

TEST_F(StorageTest, TooFewRubiesTakeNothing) {
    // One ruby short of the first price, 10.
    user()->setGoods(GOODS_RUBY, 9, false);
    const Outcome outcome = StorageExpansion::Buy(ITEM_AMMO);
    ASSERT_FALSE(outcome.isDone());
    EXPECT_STREQ(outcome.refusal(), "pool_ruby");
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 9);
    EXPECT_EQ(user()->getAmmoStorage(), 100);
}

TEST_F(StorageTest, PurchaseIsStoredWithItsPrice) {
    user()->setGoods(GOODS_RUBY, 25, false);
    ASSERT_TRUE(StorageExpansion::Buy(ITEM_AMMO).isDone());
    // Reads the profile back from the store, so the checks below see what was saved and not what
    // was still in memory: 25 - 10 = 15 rubies and 100 + 5 = 105 places.
    reloadFromStore();
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 15);
    EXPECT_EQ(user()->getAmmoStorage(), 105) << "the capacity is saved with the rubies spent";
}

TEST_F(StorageTest, ConfirmationStatesThePrice) {
    // Raises the part storage alone. The part text must then quote 20 rubies while the weapon text
    // stays at 10, which shows that each price follows its own storage.
    user()->setPartStorage(150);
    EXPECT_EQ(StorageExpansion::GetConfirmTitle(ITEM_PART), "Expand part storage");
    EXPECT_EQ(StorageExpansion::GetConfirmText(ITEM_PART), "Spend 20 rubies to store 5 more parts?");
    EXPECT_EQ(StorageExpansion::GetConfirmText(ITEM_AMMO), "Spend 10 rubies to store 5 more weapons?");
}

class GachaTest : public EconomyTest {
protected:
    // Owns weapons until `count` are owned.
    static void fillAmmoTo(int count) {
        // Counts what is already owned, the starting weapons included, and adds nothing when the
        // count is reached. It cannot lower the number, so a smaller count needs a fresh profile
        // first.
        while (static_cast<int>(user()->getAmmo().size()) < count)
            ownAmmo(1, 1, 1);
    }
};

TEST_F(GachaTest, TenDrawAddsTheDrawnKindsAtGradeAndLevelOne) {
    user()->setGoods(GOODS_COIN, 45, false);
    // The same seed is set twice: once to learn which kinds the generator will give, once for the
    // purchase itself. The comparison holds as long as the purchase takes no other random number
    // before it draws.
    eng::Random::seed(1234);
    const std::vector<int> expected = GameMgr::GetGachaIndex(ITEM_AMMO, 2);
    eng::Random::seed(1234);
    const GachaPurchase::Result result = GachaPurchase::Buy(ITEM_AMMO, 2);

    ASSERT_TRUE(result.outcome.isDone());
    EXPECT_EQ(result.kinds, expected);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 0);
    // Three starting weapons and ten drawn ones.
    ASSERT_EQ(user()->getAmmo().size(), 13u);
    // The starting three keep numbers 1 to 3; the drawn ones follow in draw order.
    for (int i = 0; i < 10; ++i) {
        const InfoAmmo* drawn = user()->getAmmo(4 + i);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getIndex(), expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(drawn->getGrade(), 1);
        EXPECT_EQ(drawn->getLevel(), 1);
    }
    reloadFromStore();
    EXPECT_EQ(user()->getAmmo().size(), 13u) << "the drawn items are saved";
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 0);
}

TEST_F(GachaTest, RareDrawsGiveOnlyRareKinds) {
    user()->setGoods(GOODS_RUBY, 950, false);
    const GachaPurchase::Result result = GachaPurchase::Buy(ITEM_PART, 4);
    ASSERT_TRUE(result.outcome.isDone());
    ASSERT_EQ(result.kinds.size(), 10u);
    // Kinds 1 to 3 are the common ones, so a rare draw has to stay within the seven kinds 4 to 10.
    for (int kind : result.kinds) {
        EXPECT_GE(kind, 4);
        EXPECT_LE(kind, 10);
    }
    // The one starting part and the ten drawn.
    EXPECT_EQ(user()->getPart().size(), 11u);
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 0);
}

TEST_F(GachaTest, StorageIsCheckedBeforeGoods) {
    struct Case {
        const char* name;
        int owned;
        double coins;
        const char* refusal;
    };
    // A storage of 100 has no room for ten more when 91 are owned (101), but has when 90 are
    // (100). The draw costs 45 coins, so 44 is one short. The middle case fails both checks, and
    // its refusal must name the storage, which proves the order.
    for (const Case& c : {Case{"full storage", 91, 45, "pool_bag"}, Case{"full and poor", 91, 44, "pool_bag"},
                          Case{"too few coins", 90, 44, "pool_coin"}}) {
        // Needed for each case, because the last one owns fewer weapons than those before it and
        // filling only adds.
        freshProfile();
        fillAmmoTo(c.owned);
        user()->setGoods(GOODS_COIN, c.coins, false);
        const GachaPurchase::Result result = GachaPurchase::Buy(ITEM_AMMO, 2);
        ASSERT_FALSE(result.outcome.isDone()) << c.name;
        EXPECT_STREQ(result.outcome.refusal(), c.refusal) << c.name;
        EXPECT_TRUE(result.kinds.empty()) << c.name;
        EXPECT_EQ(static_cast<int>(user()->getAmmo().size()), c.owned) << c.name;
        EXPECT_EQ(user()->getGoods(GOODS_COIN), c.coins) << c.name << ": nothing paid";
    }
}

TEST_F(GachaTest, ADrawRefusedForWantOfGoodsNamesThem) {
    for (const eng::LanguageType language : {eng::LanguageType::ENGLISH, eng::LanguageType::KOREAN}) {
        useLanguage(language);
        for (const ItemType type : {ITEM_AMMO, ITEM_PART}) {
            for (int draw = 1; draw <= GachaPurchase::kDrawCount; ++draw) {
                freshProfile();
                const GachaPurchase::Offer offer = GachaPurchase::GetOffer(type, draw);
                // One less than the price, in the goods this draw is paid with, so that the
                // refusal is about those goods.
                user()->setGoods(offer.goods, offer.price - 1, false);
                const GachaPurchase::Result result = GachaPurchase::Buy(type, draw);
                ASSERT_FALSE(result.outcome.isDone()) << type << " " << draw;
                std::string toast = Language::Lang(result.outcome.refusal());
                std::string goods = GameMgr::GetResourcesName(RESOURCES_GOODS, offer.goods);
                // Both texts are lowered because the name may be capitalised differently inside
                // the sentence. The bytes pass through unsigned char, since std::tolower is
                // undefined for the negative values that the bytes of Korean text can have as
                // plain char.
                for (std::string* text : {&toast, &goods})
                    std::transform(text->begin(), text->end(), text->begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                EXPECT_NE(toast.find(goods), std::string::npos) << toast << " for a draw paid in " << goods;
            }
        }
    }
}

TEST_F(GachaTest, DrawMayFillTheStorageExactly) {
    // 90 + 10 gives exactly the capacity of 100, which must still be accepted.
    fillAmmoTo(90);
    user()->setGoods(GOODS_COIN, 45, false);
    ASSERT_TRUE(GachaPurchase::Buy(ITEM_AMMO, 2).outcome.isDone());
    EXPECT_EQ(user()->getAmmo().size(), 100u);
}

TEST_F(GachaTest, GoodsBeyondTheIntRangeStillPay) {
    // Far above the largest 32-bit int, 2147483647, yet a double holds whole numbers of this size
    // exactly, so the price of 5 can be checked without a tolerance.
    user()->setGoods(GOODS_COIN, 5e12, false);
    ASSERT_TRUE(GachaPurchase::Buy(ITEM_PART, 1).outcome.isDone());
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 5e12 - 5);
}

// English names the count of items before the price, Korean the price before the count, so the
// values cannot be filled in by one fixed order. The odds are taken from GetOddsText here; their
// own wording is checked in a later test.
TEST_F(GachaTest, ConfirmationOrdersItsValuesPerLanguage) {
    // The odds end every confirmation.
    EXPECT_EQ(GachaPurchase::GetConfirmText(ITEM_AMMO, 2),
              "Draw 10 weapons for Coins x45?\n\n" + GachaPurchase::GetOddsText(ITEM_AMMO, 2));
    EXPECT_EQ(
        GachaPurchase::GetConfirmText(ITEM_PART, 3),
        "Draw 1 part for Rubies x100?\n\nRare draws give only the seven rare parts: never a power core, "
        "precision scope or piercing core.\n\n" +
            GachaPurchase::GetOddsText(ITEM_PART, 3));
    EXPECT_EQ(GachaPurchase::GetButtonTitle(ITEM_AMMO, 4), "Rare weapon x10");
    EXPECT_EQ(GachaPurchase::GetButtonTitle(ITEM_PART, 1), "Part x1");

    useLanguage(eng::LanguageType::KOREAN);
    EXPECT_EQ(GachaPurchase::GetConfirmText(ITEM_AMMO, 1),
              "코인 5개를 사용해 무기 1개를 뽑으시겠습니까?\n\n" + GachaPurchase::GetOddsText(ITEM_AMMO, 1));
    EXPECT_EQ(GachaPurchase::GetConfirmText(ITEM_AMMO, 4),
              "루비 950개를 사용해 무기 10개를 뽑으시겠습니까?\n\n희귀 뽑기에서는 권총, 기관총, 산탄총을 뺀 "
              "희귀 무기 일곱 "
              "종류만 나옵니다.\n\n" +
                  GachaPurchase::GetOddsText(ITEM_AMMO, 4));
}

}  // namespace

namespace {

TEST_F(GachaTest, TheOddsShownAreTheOddsDrawnWith) {
    for (int draw = 1; draw <= 4; ++draw) {
        const std::vector<GameMgr::GachaOdds> odds = GameMgr::GetGachaOdds(ITEM_AMMO, draw);
        double total = 0;
        for (const GameMgr::GachaOdds& kind : odds)
            total += kind.chance;
        EXPECT_NEAR(total, 1, 1e-12) << draw;
        // Many seeded draws land on each kind about as often as its chance says.
        eng::Random::seed(static_cast<std::uint32_t>(draw));
        // With 60000 draws the standard deviation of a share is at most about 0.002, reached at a
        // chance of one half, so the tolerance of 0.01 leaves almost five of them.
        constexpr int kDraws = 60000;
        // Eleven counters let kinds 1 to 10 serve as indexes directly; place 0 stays unused, and
        // at() throws for a kind beyond the range.
        std::vector<int> drawn(11);
        // One kind is counted per call, the first of the result. The odds of draw 2 are compared
        // with draws of type 1, so the two must share the same chances.
        for (int i = 0; i < kDraws; ++i)
            ++drawn.at(
                static_cast<std::size_t>(GameMgr::GetGachaIndex(ITEM_AMMO, draw == 2 ? 1 : draw).front()));
        for (const GameMgr::GachaOdds& kind : odds) {
            const double share = static_cast<double>(drawn[static_cast<std::size_t>(kind.kind)]) / kDraws;
            EXPECT_NEAR(share, kind.chance, 0.01) << "draw " << draw << ", kind " << kind.kind;
        }
    }
    // There are four draws, so a number past the last gives an empty list.
    EXPECT_TRUE(GameMgr::GetGachaOdds(ITEM_AMMO, 5).empty());
}

TEST_F(GachaTest, TheConfirmationListsTheOddsOfEachKind) {
    const std::string common = GachaPurchase::GetOddsText(ITEM_AMMO, 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the heading and the first kind.
    EXPECT_EQ(common.rfind("Odds\n" + GameMgr::GetResourcesName(RESOURCES_AMMO, 1) + " 50%\n", 0), 0u)
        << common;
    EXPECT_NE(common.find(GameMgr::GetResourcesName(RESOURCES_AMMO, 3) + " 17%"), std::string::npos);
    // Kinds with equal chances share one line ending in "each", and kind 10 is the last name on
    // it.
    EXPECT_NE(common.find(GameMgr::GetResourcesName(RESOURCES_AMMO, 10) + " 0.43% each"), std::string::npos);
    const std::string rare = GachaPurchase::GetOddsText(ITEM_PART, 4);
    // Kind 1 cannot come from a rare draw and must not be listed. The seven that can share the
    // whole chance equally: 100 / 7 = 14.2857, shown as 14.29.
    EXPECT_EQ(rare.find(GameMgr::GetResourcesName(RESOURCES_PART, 1)), std::string::npos);
    EXPECT_NE(rare.find(GameMgr::GetResourcesName(RESOURCES_PART, 10) + " 14.29% each"), std::string::npos);
    EXPECT_NE(GachaPurchase::GetConfirmText(ITEM_PART, 4).find(rare), std::string::npos);
}

}  // namespace
