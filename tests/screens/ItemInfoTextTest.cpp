/*
 * Pins the strings ItemInfoText builds for weapons and parts. Each test takes an item from the
 * fixture or fills an abilities record by hand, asks for its texts, and compares them with literal
 * English or with text built from the item's own getters.
 */
#include "screens/ItemInfoText.h"

#include <gtest/gtest.h>

#include "catalogue/TextFormat.h"
#include "screens/EconomyTestEnv.h"

namespace {

class ItemInfoTextTest : public EconomyTest {};

TEST_F(ItemInfoTextTest, UnmountedWeaponShowsBaseCriticalsAndNoBonus) {
    InfoAmmo* weapon = ownAmmo(1, 1, 1);
    const ItemInfoText::Abilities abilities = ItemInfoText::GetAbilities(user()->getFittedWeapon(*weapon));
    EXPECT_EQ(ItemInfoText::GetAbilityLine(abilities, 3), "Critical chance 20%");
    EXPECT_EQ(ItemInfoText::GetAbilityLine(abilities, 4), "Critical damage 150%");
    EXPECT_EQ(ItemInfoText::GetAbilityLine(abilities, 1),
              "Delay " + ItemInfoText::FloatText(weapon->getDelay()) + " s");
    for (float bonus : abilities.bonuses)
        EXPECT_EQ(bonus, 0);
    // Lines are numbered 0 to 4; an index past the last gives an empty string.
    EXPECT_EQ(ItemInfoText::GetAbilityLine(abilities, 5), "") << "only five lines";
}

TEST_F(ItemInfoTextTest, DamageIsShortenedAndFloatsDropTrailingZeros) {
    ItemInfoText::Abilities abilities;
    abilities.damage = 1234567;
    // The letter B stands for two steps of a thousand: 1234567 / 1000 / 1000 = 1.234567, shown
    // with two decimals.
    EXPECT_EQ(ItemInfoText::GetAbilityLine(abilities, 0), "Damage 1.23B");
    EXPECT_EQ(ItemInfoText::FloatText(20.0f), "20");
    EXPECT_EQ(ItemInfoText::FloatText(0.25f), "0.25");
    // Six significant digits are kept, so a seven-digit value turns to exponent form.
    EXPECT_EQ(ItemInfoText::FloatText(1234567.0f), "1.23457e+06");
    EXPECT_EQ(ItemInfoText::GetBonusText(15.4f), "(+15%)");
}

TEST_F(ItemInfoTextTest, StatisticsWithAndWithoutSplash) {
    InfoAmmo* pistol = ownAmmo(1, 1, 1);
    ASSERT_EQ(pistol->getSplashRange(), 0);
    const auto single = ItemInfoText::GetStatistics(*pistol);
    EXPECT_EQ(single[1], "Single");
    EXPECT_EQ(single[2], "-");
    EXPECT_EQ(single[3], "-");

    InfoAmmo* grenade = ownAmmo(AMMO_GRENADE, 1, 1);
    ASSERT_NE(grenade->getSplashRange(), 0);
    const auto area = ItemInfoText::GetStatistics(*grenade);
    EXPECT_EQ(area[1], "Area");
    EXPECT_EQ(area[2], ItemInfoText::FloatText(grenade->getSplashRange()));
}

TEST_F(ItemInfoTextTest, PartDescriptionFillsChanceAndStrengthAtItsGrade) {
    InfoPart* stun = ownPart(PART_STUN, 1, 3);
    // getProb() gives a fraction, hence the factor 100; it is asked at 3, the grade the part was
    // made with.
    EXPECT_EQ(ItemInfoText::GetPartDescription(*stun),
              TextFormat::Format("%.0f%% chance to stun the enemy for 1 second.",
                                 static_cast<double>(stun->getProb(3)) * 100));
    InfoPart* slow = ownPart(PART_SLOW, 1, 1);
    const std::string text = ItemInfoText::GetPartDescription(*slow);
    // A brace left in the text would be a placeholder that was not filled.
    EXPECT_EQ(text.find('{'), std::string::npos) << text;
}

}  // namespace
