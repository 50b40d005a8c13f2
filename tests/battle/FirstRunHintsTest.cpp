// The empty weapon slot's hint: a "+" and how to fill it on every empty slot, until the player first
// fits a weapon from the drawer; the profile keeps that it has been done.
#include <gtest/gtest.h>

#include "BattleTestFixture.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/ThrowObject.h"
#include "battle/GameScene.h"
#include "profile/UserInfo.h"
#include "ui/CellItem.h"
#include "ui/SelectView.h"

namespace {

// The drawer's tile of that weapon, found among the drawer's descendants.
CellItem* tileOf(eng::Node* node, const InfoAmmo* weapon) {
    for (eng::Node* child : node->getChildren()) {
        auto* tile = dynamic_cast<CellItem*>(child);
        if (tile && tile->getInfoAmmo() == weapon) return tile;
        if (CellItem* found = tileOf(child, weapon)) return found;
    }
    return nullptr;
}

}  // namespace

class FirstRunHintsTest : public BattleTest {};

TEST_F(FirstRunHintsTest, EmptySlotsShowHowToFillThemUntilAWeaponIsFirstFitted) {
    GameScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    frames(1);
    for (int slot = 1; slot <= GameScene::kSlotCount; ++slot) {
        const bool empty = user()->getAmmoSlotUniqueIndex(slot) == 0;
        EXPECT_EQ(scene->getAmmoNode(slot)->getEmptyHint()->isVisible(), empty) << "slot " << slot;
    }
    ASSERT_TRUE(scene->getAmmoNode(5)->getEmptyHint()->isVisible()) << "a new player has an empty slot";

    user()->addAmmo(1, 1, 1);
    user()->sortAmmo();
    const InfoAmmo* spare = nullptr;
    for (const auto& [unique, weapon] : user()->getAmmo())
        if (!user()->isAmmoSlot(unique)) spare = weapon.get();
    ASSERT_NE(spare, nullptr);
    user()->setSelectSlot(5);
    scene->showSelectPopup(5);
    CellItem* tile = tileOf(scene->getSelectView(), spare);
    ASSERT_NE(tile, nullptr);
    scene->onClick_SelectView(tile);
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(5), spare->getUniqueIndex());
    EXPECT_TRUE(user()->hints.slotFitted);

    // Taken off again, the slot is empty but the hint has done its work.
    user()->setAmmoSlotUniqueIndex(5, 0);
    scene->drawAmmoNodeSlot();
    for (int slot = 1; slot <= GameScene::kSlotCount; ++slot)
        EXPECT_FALSE(scene->getAmmoNode(slot)->getEmptyHint()->isVisible()) << "slot " << slot;
    frames(1);
    user()->hints = FirstRunHints();
    user()->loadData();
    EXPECT_TRUE(user()->hints.slotFitted) << "kept in the profile";
}
