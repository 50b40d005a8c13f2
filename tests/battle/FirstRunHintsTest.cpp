// First-run hints: the empty weapon slot's "+" and how to fill it, until the player first fits a weapon
// from the drawer (the profile keeps that it has been done), and the empty drawer's way to the Armory.
#include <gtest/gtest.h>

#include "BattleTestFixture.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "battle/ThrowObject.h"
#include "profile/UserInfo.h"
#include "screens/GachaPurchase.h"
#include "ui/CellItem.h"
#include "ui/KvButtonItem.h"
#include "ui/PopupBase.h"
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

TEST_F(FirstRunHintsTest, AnEmptyDrawerListSaysWhereMoreComeFromAndOpensTheArmory) {
    GameScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    frames(1);
    // A new player's weapons are all fitted, so the drawer of an empty slot lists none.
    ASSERT_EQ(user()->getAmmoSlotUniqueIndex(5), 0);
    ASSERT_EQ(user()->getAmmo().size(), 3u);
    user()->setSelectSlot(5);
    scene->showSelectPopup(5);
    SelectView* drawer = scene->getSelectView();
    ASSERT_TRUE(drawer->getAmmoList().empty());
    EXPECT_TRUE(drawer->getEmptyNote()->isVisible());

    int armed = 1;
    while (armed < GameScene::kSlotCount && user()->getAmmoSlotUniqueIndex(armed) == 0)
        ++armed;
    user()->setSelectSlot(armed);
    scene->showSelectPopup(armed);
    EXPECT_FALSE(drawer->getEmptyNote()->isVisible()) << "an armed slot lists its own weapon";

    auto* button = dynamic_cast<KvButtonItem*>(drawer->getEmptyNote()->getChildByName("OpenArmory"));
    ASSERT_NE(button, nullptr);
    user()->setSelectSlot(5);
    scene->showSelectPopup(5);
    button->getClickCallback()(button);
    advance(0.5f);
    PopupBase* armory = scene->getPopup("PopupInven");
    ASSERT_NE(armory, nullptr);
    EXPECT_TRUE(armory->isVisible());
}

TEST_F(FirstRunHintsTest, TheEmptyDrawersWordOnTheArmoryGoesOnceThePlayerHasDrawnThere) {
    GameScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    frames(1);
    // A part drawn leaves the weapons' tab of the empty slot as empty as before.
    user()->setGoods(GOODS_COIN, 1e9, false);
    ASSERT_TRUE(GachaPurchase::Buy(ITEM_PART, 1).outcome.isDone());
    EXPECT_TRUE(user()->hints.armoryDrawn);
    frames(1);
    user()->hints = FirstRunHints();
    user()->loadData();
    ASSERT_TRUE(user()->hints.armoryDrawn) << "kept in the profile";

    user()->setSelectSlot(5);
    scene->showSelectPopup(5);
    SelectView* drawer = scene->getSelectView();
    ASSERT_TRUE(drawer->getAmmoList().empty());
    EXPECT_FALSE(drawer->getEmptyNote()->isVisible());
}
