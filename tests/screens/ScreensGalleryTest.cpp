// Draws every inventory screen in its main states, in Korean and in English, into the build tree
// (screens_gallery/<state>_<language>.png) for people to look at.
#include <gtest/gtest.h>

#include <string>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "catalogue/GameMgr.h"
#include "screens/InventoryScreensTestEnv.h"
#include "screens/MaterialPicks.h"
#include "screens/PopupInven.h"
#include "screens/ScreensGalleryFixture.h"
#include "ui/CellItem.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"

namespace {

// The inventory screens are shot 30 frames after the last tap, once what the tap started has settled.
class ScreensGalleryTest : public ScreensGalleryFixture<InventoryScreensTest> {
protected:
    void shoot(const std::string& state) {
        frames(30);
        ScreensGalleryFixture::shoot(state);
    }
    CellItem* shownCell(eng::Node* root, const std::function<bool(CellItem*)>& match) {
        return static_cast<CellItem*>(findShown(root, [&](eng::Node* node) {
            auto* cell = dynamic_cast<CellItem*>(node);
            return cell != nullptr && match(cell);
        }));
    }
};

TEST_P(ScreensGalleryTest, EveryScreenInItsMainStates) {
    user()->setGoods(GOODS_COIN, 500, false);
    user()->setGoods(GOODS_RUBY, 2000, false);
    user()->setGoods(GOODS_GOLD, 123456789, false);
    scene_->drawGoods();
    tapNamed("AMMO");
    shoot("inventory_wall");
    tapNamed("LevelStep");
    tapNamed("LevelStep");
    shoot("inventory_wall_level_max");
    tapNamed("LevelStep");
    tapNamed("TabAmmo");
    tapNamed("StoragePlus");
    shoot("storage_confirm");
    confirm();
    PopupInven* inven = popup<PopupInven>("PopupInven");
    tap(findShown(inven, "AMMO", 2));
    shoot("draw_confirm_common");
    tapNamed("No");
    tap(findShown(inven, "AMMO", 4));
    shoot("draw_confirm");
    confirm();
    shoot("reward");
    tapNamed("RewardGet");
    shoot("inventory_weapons");
    tapNamed("TabPart");
    tap(findShown(inven, "PART", 2));
    confirm();
    tapNamed("RewardGet");
    shoot("inventory_parts");

    // A fitted weapon with its part, then the part itself.
    tapNamed("TabAmmo");
    InfoAmmo* fitted = user()->getAmmo(user()->getAmmoSlotUniqueIndex(3));
    CellItem* fittedCell = shownCell(inven->getGrid(PopupInven::kTabAmmo),
                                     [fitted](CellItem* c) { return c->getInfoAmmo() == fitted; });
    ASSERT_NE(fittedCell, nullptr);
    tap(fittedCell->getButton());
    shoot("weapon_detail");
    tapNamed("LevelStep");
    shoot("weapon_detail_level_ten");
    tapNamed("LevelStep");
    tapNamed("LevelStep");
    tapNamed("LevelUp");
    shoot("level_up_gain");
    tapNamed("FittedPart1");
    shoot("part_detail");
    back();

    // A grade-up with its sub material picked.
    tapNamed("GradeUp");
    tapNamed("MaterialSub");
    CellItem* candidate =
        shownCell(popup<PopupBase>("PopupSelect"), [](CellItem* c) { return c->getInfoAmmo(); });
    ASSERT_NE(candidate, nullptr);
    tap(candidate->getButton());
    shoot("material_select");
    tapNamed("SelectOk");
    shoot("grade_up");
    tapNamed("AutoPick");
    shoot("grade_up_auto_pick");
    // Every other grade-1 pistol is fitted: no main material qualifies.
    tapNamed("MaterialMain");
    shoot("material_select_empty");
    back();
    back();
    back();

    // A weapon in no slot, then one at the top grade and level.
    InfoAmmo* unfitted = user()->getAmmo(4);
    ASSERT_FALSE(unfitted->isSlot());
    CellItem* unfittedCell = shownCell(inven->getGrid(PopupInven::kTabAmmo),
                                       [unfitted](CellItem* c) { return c->getInfoAmmo() == unfitted; });
    ASSERT_NE(unfittedCell, nullptr);
    tap(unfittedCell->getButton());
    shoot("weapon_detail_unfitted");
    back();
    unfitted->setGrade(GameMgr::GetGradeMax());
    unfitted->setLevel(GameMgr::GetGradeData(GameMgr::GetGradeMax())->getMaxLevel());
    // Closing the detail redrew the grid, so the weapon's tile is found again.
    unfittedCell = shownCell(inven->getGrid(PopupInven::kTabAmmo),
                             [unfitted](CellItem* c) { return c->getInfoAmmo() == unfitted; });
    ASSERT_NE(unfittedCell, nullptr);
    tap(unfittedCell->getButton());
    shoot("weapon_detail_top");
}

TEST_P(ScreensGalleryTest, BattleDrawerWithDamagePerSecond) {
    // A tank with a stun and a slow part in slot 5; a second pistol waits in the drawer.
    user()->addAmmo(AMMO_PISTOL, 5, 1);
    user()->addAmmo(AMMO_TANK, 1, 2);
    user()->addPart(PART_STUN, 1, 1);
    user()->addPart(PART_SLOW, 1, 2);
    user()->setAmmoSlotUniqueIndex(5, 5);
    user()->setPartSlotUniqueIndex(5, 1, 2);
    user()->setPartSlotUniqueIndex(5, 2, 3);
    scene_->drawAmmoNodeSlot();
    tapNamed("Slot3");
    shoot("battle_drawer");
    tapNamed("EquipBest");
    shoot("battle_equip_best");
    tapNamed("Slot5");
    tapNamed("SlotInfo");
    shoot("weapon_detail_area");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensGalleryTest, kGalleryLanguages, GalleryTestName);

}  // namespace
