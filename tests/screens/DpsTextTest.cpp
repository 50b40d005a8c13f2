/*
 * Checks the texts that state a weapon's damage per second: the full line, the chances its fitted
 * parts add, and the shortened figures, in English and Korean.
 */
#include "ui/DpsText.h"

#include <gtest/gtest.h>

#include "screens/EconomyTestEnv.h"

namespace {

class DpsTextTest : public EconomyTest {};

TEST_F(DpsTextTest, DamagePerSecondSaysPerTargetForAreaWeaponsAndListsTheFittedChances) {
    // A new player's slot 3 holds a pistol with a damage part (10 × 1.15 every 0.5 s, × 1.1).
    InfoAmmo* pistol = user()->getAmmo(user()->getAmmoSlotUniqueIndex(3));
    // 10 × 1.15 is 11.5 a shot, 23 a second at one shot each 0.5 s, and 25.3 with the part's 1.1:
    // shown as 25.
    EXPECT_EQ(DpsText::Full(user()->getFittedWeapon(*pistol), user()->getFittedWeapon(*pistol)), "DPS 25");
    EXPECT_EQ(DpsText::Chances(user()->getFittedWeapon(*pistol)), "") << "no chance parts";
    InfoPart* slow = ownPart(PART_SLOW, 1, 2);
    InfoPart* stun = ownPart(PART_STUN, 1, 1);
    user()->setPartSlotUniqueIndex(3, 2, slow->getUniqueIndex());
    user()->setPartSlotUniqueIndex(3, 3, stun->getUniqueIndex());
    EXPECT_EQ(DpsText::Chances(user()->getFittedWeapon(*pistol)), "Stun chance 5%, Slow chance 19%")
        << "stun first, at each part's own grade";

    InfoAmmo* tank = ownAmmo(AMMO_TANK, 1, 1);
    EXPECT_EQ(DpsText::Full(user()->getFittedWeapon(*tank), user()->getFittedWeapon(*tank)),
              "DPS 110 per target");
}

TEST_F(DpsTextTest, ShortAndWallFiguresAreShortened) {
    EXPECT_EQ(DpsText::Short(25.3), "DPS 25");
    // 1,234,567 is 1.23 million, and B is the suffix for millions.
    EXPECT_EQ(DpsText::Wall(1234567), "Wall DPS 1.23B");
    // The fixture's TearDown() clears this override.
    useLanguage(eng::LanguageType::KOREAN);
    EXPECT_EQ(DpsText::Short(25.3), "초당 25");
}

}  // namespace
