#include "screens/EquipBest.h"

#include <gtest/gtest.h>

#include <vector>

#include "screens/EconomyTestEnv.h"

namespace {

class EquipBestTest : public EconomyTest {
protected:
    static std::vector<int> slots() {
        std::vector<int> uniques;
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
            uniques.push_back(user()->getAmmoSlotUniqueIndex(slot));
        return uniques;
    }
};

// A new player's level-1 pistols (22 a second) are 1, 2 and 3 in slots 2, 3 and 4, a damage part in
// slot 3.
TEST_F(EquipBestTest, TheFiveStrongestFillTheSlotsAndTheFittedOnesStayPut) {
    ASSERT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 0}));
    const int part = user()->getPartSlotUniqueIndex(3, 1);
    const int tank = ownAmmo(AMMO_TANK, 1, 1)->getUniqueIndex();               // 110
    const int sniper = ownAmmo(AMMO_SNIPER, 1, 1)->getUniqueIndex();           // 66
    const int machineGun = ownAmmo(AMMO_MACHINE_GUN, 1, 1)->getUniqueIndex();  // 33
    ownAmmo(AMMO_PISTOL, 1, 1);                                                // 22, like the fitted ones

    EXPECT_EQ(EquipBest::Apply(), 3);
    // Of the four pistols tied at 22 the fitted ones win, the older first: 1 and 2 stay in slots 2
    // and 3; the newcomers take slot 1 and the slots the others left, strongest first.
    EXPECT_EQ(slots(), (std::vector<int>{tank, 1, 2, sniper, machineGun}));
    EXPECT_EQ(user()->getPartSlotUniqueIndex(3, 1), part) << "the parts stay in their slots";
    EXPECT_EQ(EquipBest::Apply(), 0) << "already the best";
}

TEST_F(EquipBestTest, TiesAmongNewWeaponsGoToTheOlderAndFewWeaponsLeaveSlotsEmpty) {
    std::vector<int> snipers;
    for (int i = 0; i < 6; ++i)
        snipers.push_back(ownAmmo(AMMO_SNIPER, 1, 1)->getUniqueIndex());
    EXPECT_EQ(EquipBest::Apply(), 5);
    EXPECT_EQ(slots(), (std::vector<int>(snipers.begin(), snipers.begin() + 5)))
        << "the five older snipers, in slot order; the pistols and the newest sniper stay out";

    for (int unique : snipers)
        user()->eraseAmmo(unique);
    user()->eraseAmmo(2);
    user()->eraseAmmo(3);
    EquipBest::Apply();
    EXPECT_EQ(slots(), (std::vector<int>{1, 0, 0, 0, 0})) << "the one weapon left, in the first slot";
}

}  // namespace
