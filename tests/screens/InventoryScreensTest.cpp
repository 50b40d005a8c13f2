/*
 * Plays the inventory screens the way a player would: each test taps nodes of the battle scene and
 * its popups, then compares the user's weapons, walls and goods with what the labels, cells and
 * buttons show. A test first sets goods, storage or levels directly on the user, opens the
 * inventory, and from there reaches the detail, selection, grade-up or reward popup. The user and
 * the scene are the shared state that the popups, the wall slots and the weapon drawer read, so a
 * change made in one place is checked in the others. Order matters: prices and quotes are read
 * before the tap that changes them, and frames or time are run where a button or popup only
 * follows later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/base/Random.h"
#include "engine/text/Label.h"
#include "screens/InventoryScreensTestEnv.h"
#include "screens/LevelUp.h"
#include "screens/PopupGradeUp.h"
#include "screens/PopupInven.h"
#include "screens/PopupItemInfo.h"
#include "screens/PopupReward.h"
#include "screens/PopupSelect.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"
#include "ui/KvLabel.h"
#include "ui/KvUtil.h"
#include "ui/LevelStepToggle.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"

namespace {

// The helpers assert inside void methods, so a failed ASSERT ends only the helper; the failure is
// recorded but the calling test goes on with its next line.
class InventoryTapsTest : public InventoryScreensTest {
protected:
    // Opens the inventory from the battle's manage button on the given tab.
    void openInventory(const char* tab) {
        // Every call taps the tab, even one that is already open, so a test about which tab is
        // remembered must not reopen through this helper.
        tapNamed("AMMO");
        ASSERT_TRUE(isShown("PopupInven"));
        tapNamed(tab);
    }
    // The shown cell of a grid that holds the item.
    template <typename Item>
    static CellItem* cellOf(eng::Node* grid, const Item* item) {
        // The downcast is sound because the predicate accepts only CellItem nodes; with no match
        // the null result passes through for the caller to check. Items are compared by address,
        // so two weapons of the same kind and grade are not mixed up.
        return static_cast<CellItem*>(findShown(grid, [item](eng::Node* node) {
            auto* cell = dynamic_cast<CellItem*>(node);
            if (cell == nullptr) return false;
            // Item is deduced without its const, so const and plain InfoAmmo pointers both take
            // this branch; any other type is looked up as a part.
            if constexpr (std::is_same_v<Item, InfoAmmo>)
                return cell->getInfoAmmo() == item;
            else
                return cell->getInfoPart() == item;
        }));
    }
    // Opens the detail of an owned weapon through the inventory's weapon tab.
    void openWeapon(const InfoAmmo* weapon) {
        openInventory("TabAmmo");
        CellItem* cell = cellOf(popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo), weapon);
        ASSERT_NE(cell, nullptr);
        tap(cell->getButton());
        ASSERT_TRUE(isShown("PopupItemInfo"));
    }
    InfoAmmo* own(int kind, int grade) {
        // The free index is taken first because it serves twice: as the key the weapon is stored
        // under and to read the stored weapon back. The weapon starts at level 1, belongs to the
        // user and is not fitted to a slot.
        const int unique = user()->findAmmoUniqueIndex();
        user()->loadAmmo(unique, kind, 1, grade);
        return user()->getAmmo(unique);
    }
};

TEST_F(InventoryTapsTest, ManageButtonOpensTheInventoryAndBackClosesTheTopPopupFirst) {
    openWeapon(user()->getAmmo(1));
    back();
    EXPECT_FALSE(isShown("PopupItemInfo"));
    EXPECT_TRUE(isShown("PopupInven"));
    back();
    EXPECT_FALSE(isShown("PopupInven"));
}

TEST_F(InventoryTapsTest, EachTabKeepsItsScrollAndTheInventoryReopensOnTheLastTab) {
    // With the weapons owned at the start this makes a list long enough to be scrolled by the 150
    // used below.
    for (int i = 0; i < 30; ++i)
        own(1, 1);
    openInventory("TabAmmo");
    KvGridView* weapons = popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo);
    // The smallest container offset is the top of the list, so adding to its y moves down the
    // rows.
    EXPECT_FLOAT_EQ(weapons->getContentOffset().y, weapons->minContainerOffset().y)
        << "first shown at the top";
    const eng::Vec2 scrolled(0, weapons->minContainerOffset().y + 150);
    weapons->setContentOffset(scrolled);
    tapNamed("TabPart");
    tapNamed("TabAmmo");
    EXPECT_FLOAT_EQ(weapons->getContentOffset().y, scrolled.y);

    back();
    // Opened without tapping a tab, so the weapon tab can only come from what the popup
    // remembered. A fresh popup starts on the wall tab, as WallRowLevelsUpForGold relies on.
    tapNamed("AMMO");
    EXPECT_EQ(popup<PopupInven>("PopupInven")->getTab(), PopupInven::kTabAmmo);
    EXPECT_TRUE(weapons->isVisible());
}

TEST_F(InventoryTapsTest, StoragePurchaseTakesTheStepPriceOrRefuses) {
    // Ten rubies pay for exactly one step: the first confirmation leaves 0 rubies and 105 places,
    // and the second has to leave both as they are.
    user()->setGoods(GOODS_RUBY, 10, false);
    openInventory("TabAmmo");
    tapNamed("StoragePlus");
    confirm();
    EXPECT_EQ(user()->getAmmoStorage(), 105);
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), 0);

    tapNamed("StoragePlus");
    confirm();
    EXPECT_EQ(user()->getAmmoStorage(), 105);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Not enough rubies."});
}

TEST_F(InventoryTapsTest, TenDrawAddsTheSeededKindsAndListsThemInTheReward) {
    user()->setGoods(GOODS_COIN, 45, false);
    // Working out the expected kinds uses up random numbers, so the generator is seeded again to
    // give the popup's draw the same sequence. Nothing else may draw from it between the second
    // seed and the confirmation.
    eng::Random::seed(99);
    const std::vector<int> expected = GameMgr::GetGachaIndex(ITEM_AMMO, 2);
    eng::Random::seed(99);
    openInventory("TabAmmo");
    // Tag 2 is the ten-draw for 45 coins. The search is limited to the inventory because the
    // battle's manage button carries the same name.
    tap(findShown(popup<PopupInven>("PopupInven"), "AMMO", 2));
    confirm();

    // Three starting weapons plus ten drawn make 13. The new ones take the unique indices 4 to 13
    // in the order they were drawn, which the loop relies on.
    ASSERT_EQ(user()->getAmmo().size(), 13u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(user()->getAmmo(4 + i)->getIndex(), expected[static_cast<std::size_t>(i)]) << i;
    ASSERT_TRUE(isShown("PopupReward"));
    // The reward groups equal kinds: one drawn three times is a single entry with count 3. The sum
    // catches what the check of each entry can't: a missing kind brings it below 10, and a kind
    // listed twice brings it above.
    int listed = 0;
    for (const PopupReward::Entry& entry : popup<PopupReward>("PopupReward")->getList()) {
        EXPECT_EQ(entry.kind, RESOURCES_AMMO);
        EXPECT_EQ(entry.count, static_cast<int>(std::count(expected.begin(), expected.end(), entry.index)));
        listed += entry.count;
        // Each tile is named under its icon.
        const std::string name = GameMgr::GetResourcesName(RESOURCES_AMMO, entry.index);
        EXPECT_NE(findShown(popup<PopupReward>("PopupReward"),
                            [&name](eng::Node* node) {
                                auto* label = dynamic_cast<eng::Label*>(node);
                                return label != nullptr && label->getString() == name;
                            }),
                  nullptr)
            << name;
    }
    EXPECT_EQ(listed, 10);

    // Back on the grown list, its first row is still in view at the top.
    tapNamed("RewardGet");
    // The offset is compared with the current minimum, not one saved before the draw, because the
    // minimum moves as the list gets longer.
    KvGridView* grid = popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo);
    EXPECT_FLOAT_EQ(grid->getContentOffset().y, grid->minContainerOffset().y);
}

TEST_F(InventoryTapsTest, TheOpenDrawerListsTheDrawnWeapons) {
    // The drawer of the empty slot 1 lists the free weapons: none, the three pistols are fitted.
    tap(scene_->getAmmoNode(1)->getCell()->getButton());
    SelectView* drawer = scene_->getSelectView();
    ASSERT_EQ(drawer->getAmmoList().size(), 0u);
    user()->setGoods(GOODS_COIN, 45, false);
    openInventory("TabAmmo");
    tap(findShown(popup<PopupInven>("PopupInven"), "AMMO", 2));
    confirm();
    tapNamed("RewardGet");
    back();
    ASSERT_FALSE(isShown("PopupInven"));
    EXPECT_EQ(user()->getSelectSlot(), 1) << "the drawer stayed open";
    // None of the ten drawn weapons is fitted, so the list goes from 0 to 10. The slot is not
    // tapped again in between, so the drawer has to refresh itself.
    ASSERT_EQ(drawer->getAmmoList().size(), 10u);
    EXPECT_NE(cellOf(drawer, drawer->getAmmoList().at(0)), nullptr) << "its first weapon is on a tile";
}

TEST_F(InventoryTapsTest, DrawIsRefusedForStorageFirstThenForGoods) {
    // Both conditions fail here: 3 owned plus 10 drawn is 13, over the 12 places, and 44 coins are
    // one short of 45. The single toast shows that storage is checked first.
    user()->setAmmoStorage(12);
    user()->setGoods(GOODS_COIN, 44, false);
    openInventory("TabAmmo");
    PopupInven* inven = popup<PopupInven>("PopupInven");
    tap(findShown(inven, "AMMO", 2));
    confirm();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Your storage is full."});

    // Thirteen places hold exactly 3 + 10, so the draw now gets past the storage check and stops
    // at the coins. Toasts add up over the test, hence the look at the last one only.
    user()->setAmmoStorage(13);
    tap(findShown(inven, "AMMO", 2));
    confirm();
    EXPECT_EQ(toasts().back(), "Not enough coins.");
    EXPECT_EQ(user()->getAmmo().size(), 3u);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), 44);
}

TEST_F(InventoryTapsTest, LevelUpPaysThePriceAndRaisesTheSlotsDamage) {
    InfoAmmo* weapon = user()->getAmmo(1);
    const int slot = weapon->getSlot();
    // Slot 0 means not fitted; the damage and label checks below need a weapon that sits on the
    // wall.
    ASSERT_NE(slot, 0);
    const double price = LevelUp::GetPrice(1, 1);
    // The gold held is exactly the price, so a correct purchase leaves 0 and the second tap has
    // nothing to pay with.
    user()->setGoods(GOODS_GOLD, price, false);
    openWeapon(weapon);
    tapNamed("LevelUp");
    EXPECT_EQ(weapon->getLevel(), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
    EXPECT_DOUBLE_EQ(scene_->getAmmoNode(slot)->getDamage(false), weapon->getPower(1, 2));
    EXPECT_EQ(scene_->getAmmoNode(slot)->getCell()->getLevelLabel()->getString(), "Lv.2")
        << "the wall's slot follows";

    // Without gold the button is disabled; the refusal itself is the rule's.
    frames(1);
    tapNamed("LevelUp");
    EXPECT_EQ(weapon->getLevel(), 2);
}

// At level 2 the weapon's and the wall rows' curves land a hair above the whole price the buttons
// show; that much gold enables them and buys the level.
TEST_F(InventoryTapsTest, TheShownLevelUpPriceIsEnoughOnTheDetailAndTheWallRows) {
    InfoAmmo* weapon = user()->getAmmo(1);
    weapon->setLevel(2);
    user()->setGoods(GOODS_GOLD, 275, false);
    openWeapon(weapon);
    frames(1);
    auto* levelUp = static_cast<PriceButton*>(ScriptRunner::findTappableNode("LevelUp"));
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLabel2()->getString(), "275");
    EXPECT_TRUE(levelUp->isEnabled());
    tap(levelUp);
    EXPECT_EQ(weapon->getLevel(), 3);
    // Exactly 0 is expected: charging the curve's slightly higher value instead of the shown 275
    // would leave a small negative amount.
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);
    // The detail covers the inventory, so it is closed before the wall tab is tapped.
    tapNamed("Close");

    for (E_Wall kind : {WALL_MAX_HP, WALL_HEAL}) {
        InfoWall* wall = user()->getWall(kind);
        wall->setLevel(2);
        // These are the whole prices of the two rows at level 2. The gold is set anew on each turn
        // because the purchase before it spends everything.
        user()->setGoods(GOODS_GOLD, kind == WALL_MAX_HP ? 1375 : 1100, false);
        tapNamed("TabWall");
        // The rows follow the gold held within their refresh.
        advance(CellList::kRefreshInterval);
        auto* row = static_cast<CellList*>(findShown(
            popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabWall), [wall](eng::Node* node) {
                auto* list = dynamic_cast<CellList*>(node);
                return list != nullptr && list->getInfoWall() == wall;
            }));
        ASSERT_NE(row, nullptr) << kind;
        EXPECT_TRUE(row->getPriceButton()->isEnabled()) << kind;
        tap(row->getPriceButton());
        EXPECT_EQ(wall->getLevel(), 3) << kind;
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0) << kind;
    }
}

TEST_F(InventoryTapsTest, AtTheGradesTopLevelTheButtonOnlySaysSo) {
    InfoAmmo* weapon = user()->getAmmo(1);
    const int maxLevel = GameMgr::GetGradeData(1)->getMaxLevel();
    weapon->setLevel(maxLevel);
    // Far more gold than a level costs, so the level cap is the only reason left for the refusal.
    user()->setGoods(GOODS_GOLD, 1e12, false);
    openWeapon(weapon);
    KvButtonItem* levelUp = static_cast<KvButtonItem*>(ScriptRunner::findTappableNode("LevelUp"));
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLabel()->getString(), "Grade up first");
    // The button stays tappable at the cap so that it can explain itself; the checks below make
    // sure the tap neither raises the level nor takes gold.
    tap(levelUp);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Already at the maximum level."});
    EXPECT_EQ(weapon->getLevel(), maxLevel);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 1e12);
}

// Adds the weapons a grade-up needs: the target, a second weapon of its kind as the main material,
// and one of another kind as the sub material, all at grade 1. With the three starting weapons the
// user owns six.
class GradeUpTapsTest : public InventoryTapsTest {
protected:
    void SetUp() override {
        // The base setup has to run first, since own() already works on the user.
        InventoryTapsTest::SetUp();
        target_ = own(5, 1);
        main_ = own(5, 1);
        sub_ = own(6, 1);
    }
    // Picks the item in the selection opened by the named material button.
    void pick(const char* button, const InfoAmmo* item) {
        // The grade-up popup must be open, as its material buttons open the selection.
        tapNamed(button);
        ASSERT_TRUE(isShown("PopupSelect"));
        // The selection's grid is found by its type; the cell is then looked up inside that grid,
        // so a cell of the inventory underneath can't match.
        CellItem* cell = cellOf(
            static_cast<KvGridView*>(findShown(popup<PopupSelect>("PopupSelect"),
                                               [](eng::Node* n) { return dynamic_cast<KvGridView*>(n); })),
            item);
        ASSERT_NE(cell, nullptr);
        tap(cell->getButton());
        // This only closes the selection. The tap on the cell has already made the pick, as
        // leaving with the back key shows in a later test.
        tapNamed("SelectOk");
    }

    // Survives a grade-up with only its grade changed, so it can still be read afterwards.
    InfoAmmo* target_ = nullptr;
    // A merge removes this and sub_ from the user, so a test that looks them up afterwards saves
    // their unique indices first.
    InfoAmmo* main_ = nullptr;
    InfoAmmo* sub_ = nullptr;
};

TEST_F(GradeUpTapsTest, AutoPickThenGradeUpAndAnEmptySelectionSaysWhy) {
    openWeapon(target_);
    tapNamed("GradeUp");
    tapNamed("AutoPick");
    EXPECT_EQ(user()->selectAmmoMain.size(), 1u);
    // The target can't be its own material, which leaves main_ as the only free weapon of kind 5
    // at grade 1. For the sub material only the number picked is checked.
    EXPECT_TRUE(user()->selectAmmoMain.contains(main_));
    EXPECT_EQ(user()->selectAmmoSub.size(), 1u);
    tapNamed("MaterialMain");
    EXPECT_FALSE(popup<PopupSelect>("PopupSelect")->getEmptyLabel()->isVisible())
        << "the picked sniper shows";
    tapNamed("SelectOk");
    tapNamed("GradeUpConfirm");
    EXPECT_EQ(target_->getGrade(), 2);
    // Lets the merge run to its end and close the popup, so the next tap on GradeUp goes to the
    // detail again.
    advance(1.5f);

    // Grade 2 takes a grade-2 sniper: there is none.
    tapNamed("GradeUp");
    tapNamed("MaterialMain");
    KvLabel* why = popup<PopupSelect>("PopupSelect")->getEmptyLabel();
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->getString(), TextFormat::Format(Language::Lang("select_empty_main"), "2"));
}

TEST_F(GradeUpTapsTest, ConsumesExactlyThePickedMaterials) {
    // Saved now because both weapons are gone after the confirmation.
    const int mainUnique = main_->getUniqueIndex();
    const int subUnique = sub_->getUniqueIndex();
    openWeapon(target_);
    tapNamed("GradeUp");
    ASSERT_TRUE(isShown("PopupGradeUp"));
    pick("MaterialMain", main_);
    pick("MaterialSub", sub_);
    // The drawer lists the free weapons: the target and both materials.
    SelectView* drawer = scene_->getSelectView();
    // The drawer has not been opened in this test, so it is filled by hand to have a count to
    // compare with.
    drawer->drawUI();
    ASSERT_EQ(drawer->getAmmoList().size(), 3u);
    tapNamed("GradeUpConfirm");

    // There is no second drawUI() call, so the drop from 3 to 1 has to come from the grade-up
    // itself.
    EXPECT_EQ(drawer->getAmmoList().size(), 1u) << "the drawer no longer offers what was consumed";
    EXPECT_EQ(target_->getGrade(), 2);
    EXPECT_EQ(user()->getAmmo(mainUnique), nullptr);
    EXPECT_EQ(user()->getAmmo(subUnique), nullptr);
    // Six owned less the two materials. The data changes at the confirmation, before any time has
    // run; only the closing of the popup waits for the merge to finish.
    EXPECT_EQ(user()->getAmmo().size(), 4u);
    advance(1.5f);
    EXPECT_FALSE(isShown("PopupGradeUp")) << "the merge ends by closing";
    EXPECT_TRUE(isShown("PopupItemInfo"));
}

TEST_F(GradeUpTapsTest, ClosingWithoutGradingUpDropsThePicksAndConsumesNothing) {
    openWeapon(target_);
    tapNamed("GradeUp");
    pick("MaterialMain", main_);
    pick("MaterialSub", sub_);
    const std::size_t owned = user()->getAmmo().size();
    // The picks are held by the user, not by the popup, so closing has to clear them or they would
    // still be there at the next opening.
    back();
    EXPECT_FALSE(isShown("PopupGradeUp"));
    EXPECT_TRUE(user()->selectAmmoMain.empty());
    EXPECT_TRUE(user()->selectAmmoSub.empty());
    EXPECT_EQ(user()->getAmmo().size(), owned);
    EXPECT_EQ(target_->getGrade(), 1);
}

TEST_F(GradeUpTapsTest, RefusesAPickNoLongerOwned) {
    openWeapon(target_);
    tapNamed("GradeUp");
    pick("MaterialMain", main_);
    pick("MaterialSub", sub_);
    user()->eraseAmmo(sub_->getUniqueIndex());
    // The replacement is of the same kind as the erased pick, so counting weapons or matching
    // kinds would still find enough. The refusal has to notice that the picked weapon itself is
    // gone.
    user()->addAmmo(6, 1, 1);
    const std::size_t owned = user()->getAmmo().size();
    tapNamed("GradeUpConfirm");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Not enough materials."});
    EXPECT_EQ(target_->getGrade(), 1);
    EXPECT_EQ(user()->getAmmo().size(), owned);
}

TEST_F(GradeUpTapsTest, ReopeningDuringTheMergeStartsFromTheRestingLayout) {
    openWeapon(target_);
    tapNamed("GradeUp");
    pick("MaterialMain", main_);
    pick("MaterialSub", sub_);
    tapNamed("GradeUpConfirm");
    // Ten frames start the merge but stop well short of its end, so the popup is hidden halfway
    // through.
    frames(10);
    PopupGradeUp* gradeUp = popup<PopupGradeUp>("PopupGradeUp");
    gradeUp->hidePopup();
    tapNamed("GradeUp");
    // Runs past the moment when the first merge would have closed the popup, had it kept going.
    advance(1.5f);
    EXPECT_TRUE(gradeUp->isVisible()) << "the old merge must not close the new session";
    const eng::Node* mainButton = findShown(gradeUp, "MaterialMain", eng::Node::kInvalidTag);
    ASSERT_NE(mainButton, nullptr);
    // Fails if the interrupted merge left the button partly transparent.
    EXPECT_EQ(mainButton->getOpacity(), 255);
}

TEST_F(GradeUpTapsTest, TheBackKeyOutOfTheSelectionStillShowsThePicks) {
    openWeapon(target_);
    tapNamed("GradeUp");
    tapNamed("MaterialSub");
    CellItem* cell =
        cellOf(static_cast<KvGridView*>(findShown(popup<PopupSelect>("PopupSelect"),
                                                  [](eng::Node* n) { return dynamic_cast<KvGridView*>(n); })),
               sub_);
    ASSERT_NE(cell, nullptr);
    tap(cell->getButton());
    // Leaves with the back key in place of SelectOk; the pick made by the tap on the cell has to
    // stand.
    back();
    EXPECT_FALSE(isShown("PopupSelect"));
    const auto shows = [this](const std::string& text) {
        return findShown(popup<PopupGradeUp>("PopupGradeUp"), [&text](eng::Node* node) {
                   auto* label = dynamic_cast<eng::Label*>(node);
                   return label != nullptr && label->getString() == text;
               }) != nullptr;
    };
    EXPECT_TRUE(shows("1/1")) << "the sub count follows the pick";
    // The main material has not been picked, so its count stays at zero.
    EXPECT_TRUE(shows("0/1"));
}

TEST_F(InventoryTapsTest, EquippingFromTheDrawerShowsOnTheSlotAndInTheInventory) {
    InfoAmmo* spare = own(AMMO_SNIPER, 1);
    AmmoNode* slot = scene_->getAmmoNode(1);
    ASSERT_EQ(user()->getAmmoSlotUniqueIndex(1), 0);
    tap(slot->getCell()->getButton());
    CellItem* listed = cellOf(scene_->getSelectView(), spare);
    ASSERT_NE(listed, nullptr) << "the drawer lists the free weapon";
    tap(listed->getButton());
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(1), spare->getUniqueIndex());
    EXPECT_DOUBLE_EQ(slot->getDamage(false), spare->getPower(1, 1));

    openInventory("TabAmmo");
    CellItem* inInventory = cellOf(popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo), spare);
    ASSERT_NE(inInventory, nullptr);
    EXPECT_TRUE(inInventory->getEquipBox()->isVisible()) << "the inventory marks the fitted weapon";
    back();

    // Reopened on the slot, the drawer lists its weapon again.
    scene_->hideSelectPopup();
    advance(0.2f);
    tap(slot->getCell()->getButton());
    advance(0.2f);
    listed = cellOf(scene_->getSelectView(), spare);
    ASSERT_NE(listed, nullptr);
    tap(listed->getButton());
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(1), 0) << "tapping the fitted weapon takes it off";
    EXPECT_EQ(slot->getDamage(false), 0);
}

TEST_F(InventoryTapsTest, FittedPartOpensAPopupThatGoesAwayWhenClosed) {
    InfoAmmo* weapon = user()->getAmmo(user()->getAmmoSlotUniqueIndex(3));
    ASSERT_NE(user()->getPart(user()->getPartSlotUniqueIndex(3, 1)), nullptr);
    openWeapon(weapon);
    // Counts the scene's children whether shown or not, so the final count of 1 proves that the
    // part's popup was taken out of the scene and not just hidden.
    const auto countInfoPopups = [this] {
        int count = 0;
        for (eng::Node* child : scene_->getChildren())
            count += dynamic_cast<PopupItemInfo*>(child) != nullptr ? 1 : 0;
        return count;
    };
    ASSERT_EQ(countInfoPopups(), 1);
    tapNamed("FittedPart1");
    ASSERT_EQ(countInfoPopups(), 2);
    PopupItemInfo* partPopup = nullptr;
    for (eng::Node* child : scene_->getChildren()) {
        auto* info = dynamic_cast<PopupItemInfo*>(child);
        // The remove flag tells the part's temporary popup from the weapon's detail, which stays
        // in the scene after closing.
        if (info != nullptr && info->getRemove()) partPopup = info;
    }
    ASSERT_NE(partPopup, nullptr);
    EXPECT_NE(partPopup->getInfoPart(), nullptr);
    tap(partPopup->getCloseButton());
    // The popup is counted only after a frame has run, which gives its removal time to take
    // effect.
    frames(1);
    EXPECT_EQ(countInfoPopups(), 1);
    EXPECT_TRUE(isShown("PopupItemInfo"));
}

TEST_F(InventoryTapsTest, ScriptedTapsReachWallRowsTilesAndTheCloseButtonByName) {
    InfoWall* wall = user()->getWall(WALL_MAX_HP);
    user()->setGoods(GOODS_GOLD, wall->getPrice(1), false);
    openInventory("TabWall");
    tapNamed("WallRow" + std::to_string(wall->getIndex()));
    EXPECT_EQ(wall->getLevel(), 2);

    tapNamed("TabAmmo");
    KvGridView* grid = popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo);
    // Item names count from 0, so InvenItem1 is the second cell; the check against cellAtIndex(1)
    // ties the name to its place in the grid.
    auto* second = static_cast<CellItem*>(
        findShown(grid, [](eng::Node* node) { return node->getName() == "InvenItem1"; }));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), grid->cellAtIndex(1));
    tapNamed("InvenItem1");
    auto* info = popup<PopupItemInfo>("PopupItemInfo");
    ASSERT_TRUE(info && info->isVisible());
    EXPECT_EQ(info->getInfoAmmo(), second->getInfoAmmo());
    tapNamed("Close");
    EXPECT_FALSE(isShown("PopupItemInfo")) << "the front popup's close button is the topmost";
    EXPECT_TRUE(isShown("PopupInven"));
}

TEST_F(InventoryTapsTest, ScriptedTapsReachTheWallSlotsByName) {
    // Each slot opens the drawer on itself, also while the drawer is open on another one.
    for (int slot = 1; slot <= GameScene::kSlotCount; ++slot) {
        tapNamed("Slot" + std::to_string(slot));
        advance(0.2f);
        EXPECT_EQ(user()->getSelectSlot(), slot);
        EXPECT_TRUE(scene_->getAmmoNode(slot)->isSelected());
    }
    // Works because the loop ends with slot 5 selected; if kSlotCount changes, this name has to
    // change with it.
    tapNamed("Slot5");
    EXPECT_EQ(user()->getSelectSlot(), 0) << "the selected slot closes the drawer";
}

TEST_F(InventoryTapsTest, OneLevelStepToggleServesTheDetailAndTheWallRows) {
    InfoAmmo* weapon = user()->getAmmo(1);
    user()->setGoods(GOODS_GOLD, 1e6, false);
    // Quoted before the purchase, because the price depends on the current level. The check below
    // makes sure that the step really covers ten levels and isn't cut short.
    const double tenLevels = LevelUp::GetWeaponQuote(*weapon, LevelStep::Ten).price;
    ASSERT_EQ(LevelUp::GetWeaponQuote(*weapon, LevelStep::Ten).levels, 10);
    openWeapon(weapon);
    tapNamed("LevelStep");
    EXPECT_EQ(user()->getLevelStep(), LevelStep::Ten);
    auto* levelUp = static_cast<PriceButton*>(ScriptRunner::findTappableNode("LevelUp"));
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getLabel()->getString(), "Level +10");
    EXPECT_EQ(levelUp->getLabel2()->getString(), KvUtil::ToShortString(tenLevels)) << "the total";
    tap(levelUp);
    // Level 1 plus the ten levels bought.
    EXPECT_EQ(weapon->getLevel(), 11);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 1e6 - tenLevels);
    tapNamed("Close");

    // The wall tab shows the same step; one more tap makes it Max there and on the detail.
    tapNamed("TabWall");
    InfoWall* wall = user()->getWall(WALL_HEAL);
    // Taken after the weapon was paid for and before the row is tapped, so it matches the gold
    // that Max can spend. It must give more than ten levels, or Max could not be told from the
    // step of ten.
    const LevelPurchase allTheGold = wall->getQuote(LevelStep::Max, user()->getGoods(GOODS_GOLD));
    ASSERT_GT(allTheGold.levels, 10);
    tapNamed("LevelStep");
    EXPECT_EQ(user()->getLevelStep(), LevelStep::Max);
    tapNamed("WallRow" + std::to_string(WALL_HEAL));
    EXPECT_EQ(wall->getLevel(), 1 + allTheGold.levels);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 1e6 - tenLevels - allTheGold.price);
}

TEST_F(InventoryTapsTest, TheDetailAndTheWallRowsPreviewWhatTheLevelUpGives) {
    // An unfitted pistol: 10 a hit at level 1, 11 at level 2 (22 and 24.2 a second).
    InfoAmmo* pistol = own(AMMO_PISTOL, 1);
    openWeapon(pistol);
    auto* detail = popup<PopupItemInfo>("PopupItemInfo");
    // Returns the text of the first shown label that starts with the given word, or an empty
    // string when there is none; rfind(start, 0) == 0 is a prefix test.
    const auto shownLine = [detail](const std::string& start) {
        eng::Node* label = findShown(detail, [&start](eng::Node* node) {
            auto* text = dynamic_cast<eng::Label*>(node);
            return text != nullptr && text->getString().rfind(start, 0) == 0;
        });
        return label ? static_cast<eng::Label*>(label)->getString() : std::string();
    };
    EXPECT_EQ(shownLine("Damage"), "Damage 10 \u2192 11");
    // The 24.2 a second at level 2 is shown without its decimals.
    EXPECT_EQ(shownLine("DPS"), "DPS 22 \u2192 24");
    tapNamed("Close");
    pistol->setLevel(GameMgr::GetGradeData(1)->getMaxLevel());
    // The level was set directly on the weapon, so the detail is opened afresh to show it.
    tap(cellOf(popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabAmmo), pistol)->getButton());
    EXPECT_EQ(shownLine("DPS").find("\u2192"), std::string::npos) << "nothing to preview at the cap";
    tapNamed("Close");

    tapNamed("TabWall");
    InfoWall* hp = user()->getWall(WALL_MAX_HP);
    auto* row = static_cast<CellList*>(
        findShown(popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabWall), [hp](eng::Node* node) {
            auto* list = dynamic_cast<CellList*>(node);
            return list != nullptr && list->getInfoWall() == hp;
        }));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getLine(2)->getString(),
              TextFormat::Format(Language::Lang(hp->getDesc2()),
                                 KvUtil::ToShortChange(hp->getValue(1), hp->getValue(2))));
}

TEST_F(InventoryTapsTest, AWallLevelUpRedrawsTheOtherRowsForTheGoldLeft) {
    InfoWall* hp = user()->getWall(WALL_MAX_HP);
    InfoWall* heal = user()->getWall(WALL_HEAL);
    user()->setGoods(GOODS_GOLD, 1e6, false);
    user()->setLevelStep(LevelStep::Max);
    openInventory("TabWall");
    KvGridView* grid = popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabWall);
    // Looks the row up on each call, so the checks after the purchase read the cell that is in the
    // grid then, even if a redraw has replaced it.
    const auto rowOf = [grid](const InfoWall* wall) {
        return static_cast<CellList*>(findShown(grid, [wall](eng::Node* node) {
            auto* list = dynamic_cast<CellList*>(node);
            return list != nullptr && list->getInfoWall() == wall;
        }));
    };
    ASSERT_NE(rowOf(hp), nullptr);
    ASSERT_NE(rowOf(heal), nullptr);

    tap(rowOf(hp)->getPriceButton());
    // How many levels the gold buys depends on the price curve; the test only needs some of it to
    // have been spent.
    ASSERT_GT(hp->getLevel(), 1);
    // The repair row at once shows what a tap of it buys now: with Max, the levels the gold left pays.
    const LevelPurchase left = heal->getQuote(LevelStep::Max, user()->getGoods(GOODS_GOLD));
    // No frame or time has run since the tap, so the new text can't come from the rows' timed
    // refresh.
    PriceButton* button = rowOf(heal)->getPriceButton();
    EXPECT_EQ(button->getLabel()->getString(), LevelStepToggle::LevelUpTitle(LevelStep::Max, left.levels));
    EXPECT_EQ(button->getLabel2()->getString(), KvUtil::ToShortString(left.price));
    // Taken from the quote because the gold left may or may not pay for another level; the button
    // has to agree with it in both cases.
    EXPECT_EQ(button->isEnabled(), left.price <= user()->getGoods(GOODS_GOLD));
}

TEST_F(InventoryTapsTest, DrawAndStorageButtonsLookDimmedWhileTheirPriceIsNotHeld) {
    user()->setGoods(GOODS_COIN, 0, false);
    user()->setGoods(GOODS_RUBY, 0, false);
    openInventory("TabAmmo");
    PopupInven* inven = popup<PopupInven>("PopupInven");
    // The tag of a draw button is its draw number, 1 to 4; searching inside the inventory keeps
    // out the battle button of the same name.
    const auto drawButton = [inven](int draw) {
        return static_cast<KvButtonItem*>(findShown(inven, "AMMO", draw));
    };
    frames(1);
    for (int draw = 1; draw <= 4; ++draw)
        EXPECT_TRUE(drawButton(draw)->isDimmed()) << draw;
    EXPECT_TRUE(static_cast<KvButtonItem*>(ScriptRunner::findTappableNode("StoragePlus"))->isDimmed());

    // Five coins land: the single coin draw is affordable, the ten-draw (45) is not.
    user()->addGoods(GOODS_COIN, 5);
    // The buttons follow the goods held on the next frame, not at the moment they are added.
    frames(1);
    EXPECT_FALSE(drawButton(1)->isDimmed());
    EXPECT_TRUE(drawButton(2)->isDimmed());
    tap(drawButton(2));
    confirm();
    EXPECT_EQ(toasts().back(), "Not enough coins.") << "a dimmed button still says why it refuses";
}

TEST_F(InventoryTapsTest, WallRowLevelsUpForGold) {
    InfoWall* wall = user()->getWall(WALL_MAX_HP);
    user()->setGoods(GOODS_GOLD, wall->getPrice(1), false);
    tapNamed("AMMO");
    // No tab is tapped, since the inventory first opens on the walls.
    KvGridView* grid = popup<PopupInven>("PopupInven")->getGrid(PopupInven::kTabWall);
    eng::Node* row = findShown(grid, [wall](eng::Node* node) {
        auto* list = dynamic_cast<CellList*>(node);
        return list != nullptr && list->getInfoWall() == wall;
    });
    ASSERT_NE(row, nullptr);
    PriceButton* price = static_cast<CellList*>(row)->getPriceButton();
    tap(price);
    EXPECT_EQ(wall->getLevel(), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 0);

    // Within the row's one-second refresh its button may still be enabled: the gold is checked again.
    user()->setGoods(GOODS_GOLD, wall->getPrice(2) - 1, false);
    // Forces the stale state by hand, so the tap reaches the purchase and doesn't stop at a
    // disabled button.
    price->setEnabled(true, false);
    tap(price);
    EXPECT_EQ(wall->getLevel(), 2);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Not enough gold."});
}

}  // namespace
