// The battle HUD and navigation: goods counters, the grade-up alarms, the drawer's picks, the popup
// list with the back key, the mission banner and a table that fails to load.
#include <filesystem>
#include <fstream>

#include "BattleTestFixture.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GradeUpAlarm.h"
#include "battle/NotiView.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoGradeData.h"
#include "engine/events/Touch.h"
#include "engine/text/Label.h"
#include "ui/CellItem.h"
#include "ui/DpsText.h"
#include "ui/KvButtonItem.h"
#include "ui/KvLayerColor.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"
#include "ui/PopupBase.h"
#include "ui/PopupMgr.h"
#include "ui/SelectView.h"

class HudTest : public BattleTest {
protected:
    // Unlike a bare startScene, this also runs the first frame, so the tests begin with a scene
    // that has already updated once.
    void SetUp() override {
        BattleTest::SetUp();
        scene_ = startScene();
        ASSERT_NE(scene_, nullptr);
        frames(1);
    }

    // A screen popup as the scene builds them: named, on the scene, listed.
    PopupBase* addScreen(const std::string& name) {
        // The popup is listed but not shown: a test calls showPopup itself, in the order it needs.
        // Names beginning with Test keep it apart from the scene's own screens, since getPopup
        // looks up by name.
        PopupBase* popup = PopupBase::create();
        popup->setName(name);
        scene_->addChild(popup);
        scene_->popups.pushBack(popup);
        return popup;
    }
    // A press is a key down and a key up, followed by one frame before the result is checked.
    static void pressBack() {
        eng::Director::getInstance()->injectKey(eng::KeyCode::KEY_BACK, true);
        eng::Director::getInstance()->injectKey(eng::KeyCode::KEY_BACK, false);
        frames(1);
    }
    // A drawer tile showing the owned weapon or part, as the selection strip makes them.
    static CellItem* tile(InfoAmmo* weapon) {
        CellItem* cell = CellItem::create(CellItem::TypeFrame, nullptr);
        // The info has to be set before drawCell, which has nothing to show otherwise. The tile is
        // not added to the scene; the click handler gets it directly.
        cell->setInfo(weapon);
        cell->drawCell();
        return cell;
    }
    static CellItem* tile(InfoPart* part) {
        CellItem* cell = CellItem::create(CellItem::TypeFrame, nullptr);
        cell->setInfo(part);
        cell->drawCell();
        return cell;
    }
    static int addWeapon(int kind, int grade) {
        // The index is asked for before adding, as addAmmo's result is not used here. This holds
        // as long as addAmmo takes the very index that findAmmoUniqueIndex reports as free.
        const int unique = user()->findAmmoUniqueIndex();
        user()->addAmmo(kind, 1, grade);
        return unique;
    }
    static int addPart(int kind, int grade) {
        // Same order as in addWeapon, but from the parts' own numbering: a part and a weapon may
        // have the same index.
        const int unique = user()->findPartUniqueIndex();
        user()->addPart(kind, 1, grade);
        return unique;
    }

    GameScene* scene_ = nullptr;
};

TEST_F(HudTest, GoldShowsItsShortFormWhileCoinsAndRubiesShowEveryDigit) {
    user()->setGoods(GOODS_GOLD, 1234567, false);
    user()->setGoods(GOODS_RUBY, 1234567, false);
    user()->setGoods(GOODS_COIN, 42, false);
    scene_->drawGoods();
    // The expected text comes from the same conversion the rest of the program uses. The check
    // that it differs from "1234567" keeps the comparison from passing when nothing was shortened.
    std::string shortGold = "1234567";
    KvUtil::ConvertToShort(shortGold);
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_GOLD)->getString(), shortGold);
    EXPECT_NE(shortGold, "1234567");
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_RUBY)->getString(), "1234567");
    EXPECT_EQ(scene_->getGoodsLabel(GOODS_COIN)->getString(), "42");
}

// Every digit of a large coin or ruby amount stays inside its counter's box, clear of the icon on its
// left; a short amount keeps the label's full size.
TEST_F(HudTest, GoodsCountersKeepLongAmountsInsideTheirBoxes) {
    for (const int goods : {GOODS_GOLD, GOODS_COIN, GOODS_RUBY}) {
        eng::Label* label = scene_->getGoodsLabel(goods);
        eng::Node* box = label->getParent();
        const eng::Sprite* icon = nullptr;
        // The icon is found by its type: the last sprite among the box's children.
        for (eng::Node* child : box->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) icon = sprite;
        ASSERT_NE(icon, nullptr);
        // The long amount comes first on purpose. After it the label may have been shrunk, so the
        // scale check behind the loop also shows that a short amount brings the full size back.
        for (const double amount : {9876543210.0, 7.0}) {
            user()->setGoods(goods, amount, false);
            scene_->drawGoods();
            const eng::Rect text = label->getBoundingBox();
            // Both rectangles are in the box's coordinates, since label and icon are its children.
            EXPECT_GE(text.getMinX(), icon->getBoundingBox().getMaxX()) << goods << ": " << amount;
            EXPECT_LE(text.getMaxX(), box->getContentSize().width) << goods << ": " << amount;
        }
        EXPECT_FLOAT_EQ(label->getScale(), 1.0f) << goods;
    }
}

TEST_F(HudTest, GradeUpAlarmCountsFreeMaterialsAndSkipsTheTopGrade) {
    // Start from no weapons at all.
    for (int unique = 1; unique < 100; ++unique)
        user()->eraseAmmo(unique);
    // The slots are emptied as well, or they would still name the weapons just erased.
    for (int slot = 1; slot <= 5; ++slot)
        user()->setAmmoSlotUniqueIndex(slot, 0);
    const int grade = 1;
    const InfoGradeData* rule = GameMgr::GetGradeData(grade);
    // The counting below rests on this: if the table's first grade asked for main materials of
    // another grade, copies of grade 1 would not raise the alarm.
    ASSERT_EQ(rule->getMaterialMainGrade(), grade) << "the shipped first grade consumes its own grade";

    // A slotted weapon and enough free copies of its kind and grade for the main and sub materials.
    const int slotted = addWeapon(1, grade);
    user()->setAmmoSlotUniqueIndex(1, slotted);
    // Sub materials add to the number only if they are of the same grade. For instance, 2 main and
    // 1 sub of that grade would need 3 copies besides the weapon itself.
    const int needed = rule->getMaterialMainCount() +
                       (rule->getMaterialSubGrade() == grade ? rule->getMaterialSubCount() : 0);
    for (int i = 0; i < needed; ++i)
        addWeapon(1, grade);
    user()->sortAmmo();
    scene_->checkAmmoUpGrade();
    EXPECT_TRUE(scene_->getAmmoUpgradeAlarm());
    EXPECT_TRUE(user()->getAmmo(slotted)->getGradeAlarm()) << "the slotted one is not its own material";
    for (InfoAmmo* weapon : user()->getAmmoVector()) {
        // Counted from a free weapon, one of the free copies is the weapon itself, which leaves
        // needed - 1 as material. The slotted one is not used as material, so it does not make up
        // for it.
        if (!weapon->isSlot()) {
            EXPECT_FALSE(weapon->getGradeAlarm()) << "a free one would need one more";
        }
    }

    // Items at the top grade cannot be graded up (its row asks for no materials): they never alarm,
    // slotted or not.
    const int top = GameMgr::GetGradeMax();
    for (int unique = 1; unique < 100; ++unique)
        user()->eraseAmmo(unique);
    const int topSlotted = addWeapon(2, top);
    user()->setAmmoSlotUniqueIndex(1, topSlotted);
    // Spare copies are there so that a missing alarm is due to the top grade, not to a lack of
    // weapons.
    for (int i = 0; i < 5; ++i)
        addWeapon(2, top);
    user()->sortAmmo();
    scene_->checkAmmoUpGrade();
    EXPECT_FALSE(scene_->getAmmoUpgradeAlarm());
}

TEST_F(HudTest, DrawerPicksEquipUnequipAndRefuseWeaponsInOtherSlotsAndSecondPartsOfAKind) {
    // The click handler acts on the selected slot, so every pick below is meant for slot 2.
    user()->setSelectSlot(2);
    const int weapon = addWeapon(3, 1);
    user()->sortAmmo();
    scene_->onClick_SelectView(tile(user()->getAmmo(weapon)));
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(2), weapon);
    // The same pick works as a switch: the weapon is now in the selected slot, so it is taken off.
    scene_->onClick_SelectView(tile(user()->getAmmo(weapon)));
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(2), 0) << "the weapon in the slot comes off";

    // Puts the weapon straight into slot 4, while slot 2 stays the selected one. The pick must
    // neither move it nor fit it twice.
    user()->setAmmoSlotUniqueIndex(4, weapon);
    scene_->onClick_SelectView(tile(user()->getAmmo(weapon)));
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(2), 0) << "a weapon in another slot stays there";
    EXPECT_EQ(user()->getAmmoSlotUniqueIndex(4), weapon);

    const int first = addPart(7, 1);
    // Same kind but another grade: the rule against a second part goes by kind alone.
    const int second = addPart(7, 2);
    scene_->onClick_SelectView(tile(user()->getPart(first)));
    EXPECT_EQ(user()->getPartSlotUniqueIndex(2, 1), first);
    scene_->onClick_SelectView(tile(user()->getPart(second)));
    // The first part holds place 1 of the slot, so place 2 is where the second would have gone.
    EXPECT_EQ(user()->getPartSlotUniqueIndex(2, 2), 0);
    EXPECT_TRUE(PopupMgr::Instance()->isToastPopup());
    scene_->onClick_SelectView(tile(user()->getPart(first)));
    EXPECT_EQ(user()->getPartSlotUniqueIndex(2, 1), 0) << "the fitted part comes off";
}

// The field slides up for the drawer in the HUD's real time, though its own clock follows the battle's speed.
TEST_F(HudTest, TheDrawerSlideTakesItsRealTimeAtDoubleSpeed) {
    GameScene* scene = startScene();
    user()->options.speed = PlayerOptions::kFastSpeed;
    frames(1);
    user()->setSelectSlot(5);
    scene->showSelectPopup(5);
    // The field ends as high as the drawer, so the drawer's height is the end of the slide.
    const float top = scene->getSelectView()->getContentSize().height;
    // At double speed the battle's clock has already run 0.2 s here. A slide timed by it would be
    // at the top now, as the real-time slide is after the next 0.1 s.
    advance(0.1f, 0.05f);
    EXPECT_LT(scene->getField()->getPositionY(), top) << "still sliding after 0.1 s";
    advance(0.1f, 0.05f);
    EXPECT_FLOAT_EQ(scene->getField()->getPositionY(), top);
}

TEST_F(HudTest, TheWallAndTheSelectedSlotShowTheirDamagePerSecondAsTheSlotsChange) {
    // A new player's pistols in slots 2 to 4, the middle one with a damage part: 22 + 25.3 + 22.
    EXPECT_EQ(scene_->getWallDps(), scene_->getAmmoNode(2)->getDps() + scene_->getAmmoNode(3)->getDps() +
                                        scene_->getAmmoNode(4)->getDps());
    EXPECT_NEAR(scene_->getWallDps(), 69.3, 1e-3);
    EXPECT_EQ(scene_->getWallDpsLabel()->getString(), DpsText::Wall(69.3));
    const eng::Rect bar = scene_->getWallHpBar()->getParent()->getBoundingBox();
    EXPECT_GE(scene_->getWallDpsLabel()->getBoundingBox().getMinX(), bar.getMaxX()) << "beside the HP bar";

    // The tap selects slot 1, which makes the info box show that slot and the pick below fit the
    // tank there.
    scene_->onClick_AmmoNode(scene_->getAmmoNode(1)->getCell());
    EXPECT_EQ(scene_->getInfoDpsLabel()->getString(), DpsText::Short(0)) << "slot 1 is empty";
    const int tank = addWeapon(AMMO_TANK, 1);
    user()->sortAmmo();
    scene_->onClick_SelectView(tile(user()->getAmmo(tank)));
    EXPECT_NEAR(scene_->getAmmoNode(1)->getDps(), 110, 1e-3);
    EXPECT_EQ(scene_->getInfoDpsLabel()->getString(), DpsText::Short(110));
    // 69.3 from the three pistols plus 110 from the tank.
    EXPECT_EQ(scene_->getWallDpsLabel()->getString(), DpsText::Wall(179.3));
}

TEST_F(HudTest, BackKeyHidesTheMostRecentPopupFirst) {
    // Two screens of the kind the inventory and its item detail are, one opened over the other.
    PopupBase* inventory = addScreen("TestList");
    PopupBase* item = addScreen("TestDetail");
    inventory->showPopup();
    // Shown last, so it is the most recent one and the first to go with the back key.
    item->showPopup();
    EXPECT_EQ(scene_->getPopup("TestDetail"), item);
    pressBack();
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(inventory->isVisible());
    pressBack();
    EXPECT_FALSE(inventory->isVisible());
    // Checked before the third press: closing the last popup must not raise the leave question by
    // the same key.
    EXPECT_FALSE(PopupMgr::Instance()->isDefaultPopup());
    pressBack();
    EXPECT_TRUE(PopupMgr::Instance()->isDefaultPopup()) << "only now the leave question";
}

TEST_F(HudTest, HidingEveryPopupReachesEachVisibleOneAlthoughHidingReordersTheList) {
    PopupBase* a = addScreen("TestA");
    PopupBase* b = addScreen("TestB");
    PopupBase* c = addScreen("TestC");
    a->showPopup();
    b->showPopup();
    c->showPopup();
    // Hiding changes the order of the list, so a plain walk over it could pass one by. Three
    // visible popups give such a skip room to show.
    scene_->hidePopup(true);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(c->isVisible());
}

TEST_F(HudTest, OneUsePopupsAreNotFoundByNameAndGoWhenHidden) {
    PopupBase* once = PopupBase::create();
    // The name is deliberately that of a screen the scene shares, to show that the lookup does not
    // pick this one up.
    once->setName("PopupReward");
    // The flag makes it a one-use popup. addPopup also shows it, so no showPopup is needed.
    scene_->addPopup(once, true);
    EXPECT_TRUE(once->isVisible());
    EXPECT_NE(scene_->getPopup("PopupReward"), once)
        << "the name finds the shared popup, never the one-use one";
    // Keeps the popup alive after hidePopup, which takes it off both the scene and the list; the
    // checks below still read it.
    eng::RefPtr<PopupBase> held = once;
    once->hidePopup();
    EXPECT_EQ(once->getParent(), nullptr);
    EXPECT_FALSE(scene_->popups.contains(once));
}

TEST_F(HudTest, EachTopButtonOpensItsScreen) {
    const struct {
        const char* button;
        const char* screen;
    } cases[] = {{"SHOP", "PopupShop"}, {"MISSION", "PopupMission"}, {"OPTION", "PopupOption"}};
    for (const auto& c : cases) {
        // Looked up before the click: the screen already exists, and the button only has to show
        // it.
        PopupBase* screen = scene_->getPopup(c.screen);
        ASSERT_NE(screen, nullptr) << c.screen;
        scene_->onClick_Popup(scene_->getTopButton(c.button));
        EXPECT_TRUE(screen->isVisible()) << c.button;
        // The popup shown last stands at the front of the list.
        EXPECT_EQ(scene_->popups.front(), screen) << c.button;
        // Closed again, so the next button starts without an open screen.
        screen->hidePopup();
    }
    EXPECT_FALSE(PopupMgr::Instance()->isToastPopup()) << "no interim toast";
}

TEST_F(HudTest, AClearedMissionRaisesTheBannerWhileTheSceneLives) {
    ASSERT_FALSE(scene_->getNotiView()->isVisible());
    // A count so large that it passes the goal at once.
    user()->addMissionCount(MISSION_KILL_NORMAL, 1e9);
    EXPECT_TRUE(scene_->getNotiView()->isVisible());
    // The banner goes by itself; by 3.1 s it must be hidden.
    advance(3.1f);
    EXPECT_FALSE(scene_->getNotiView()->isVisible());
    // scene_ must not be used after this. The mission count lives in the profile and goes on
    // without a scene.
    ShutDownGameScene();
    // No scene, no banner: counting on is harmless.
    user()->addMissionCount(MISSION_KILL_FEW, 1e9);
}

// Uses the plain battle fixture: the HUD fixture would have started a scene on the good tables
// before the broken one is in place.
TEST_F(BattleTest, ATableThatFailsToLoadShowsTheLoadersErrorInsteadOfABattle) {
    const std::filesystem::path root = dir_ / "resources";
    // The whole resource tree is copied into the test's directory, so that one table can be broken
    // without touching the real files.
    std::filesystem::copy(std::filesystem::path(BRICKMOOR_RESOURCES_DIR), root,
                          std::filesystem::copy_options::recursive);
    // Cuts the JSON off in the middle of an object. The stream is a temporary, so the file is
    // written and closed by the end of this statement, before anything loads it.
    std::ofstream(root / "data" / "enemy.txt", std::ios::trunc) << "[{\"idx\": 1,";
    eng::FileUtils::getInstance()->setResourceRoot(root.string());
    GameScene* scene = startScene();
    ASSERT_NE(scene, nullptr);
    frames(3);
    KvLayerColor* layer = PopupMgr::Instance()->getDefaultLayer();
    ASSERT_TRUE(layer->isVisible());
    // The box and its title are found by tags 100 and 1001; if the layer's tags change, these
    // lookups have to follow.
    eng::Node* box = layer->getChildByTag(100);
    EXPECT_EQ(dynamic_cast<eng::Label*>(box->getChildByTag(1001))->getString(),
              GameMgr::GetParseErrorTitle());
    EXPECT_FALSE(GameMgr::GetParseErrorTitle().empty());
    EXPECT_EQ(scene->getField(), nullptr) << "no battle on half tables";
    EXPECT_TRUE(scene->enemies.empty());
    // Passes if it gets through at all with no field built, and thus no battle to update.
    scene->sendServerTime({});  // as a return from the background does
    // The resource root and the loaded tables outlive this test, so both are put back; otherwise
    // later tests in the same process would meet the broken table.
    eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    GameMgr::LoadData();
}

TEST_F(HudTest, ASlotTapOpensTheDrawerUnderTheRisenFieldAndATouchElsewhereClosesIt) {
    AmmoNode* slot = scene_->getAmmoNode(3);
    scene_->onClick_AmmoNode(slot->getCell());
    advance(0.2f);
    EXPECT_EQ(user()->getSelectSlot(), 3);
    // The field's tag tells its state: 1 while raised for the drawer, 0 while down.
    EXPECT_EQ(scene_->getField()->getTag(), 1);
    EXPECT_FLOAT_EQ(scene_->getField()->getPositionY(), scene_->getSelectView()->getContentSize().height);
    EXPECT_TRUE(scene_->getInfoBox()->isVisible());
    EXPECT_TRUE(slot->getCell()->getSelectMark()->isVisible());

    eng::Director* director = eng::Director::getInstance();
    // A point on the open field, outside the slots and the drawer.
    director->injectTouch(eng::TouchPhase::Began, {375, 700});
    director->injectTouch(eng::TouchPhase::Ended, {375, 700});
    advance(0.2f);
    EXPECT_EQ(user()->getSelectSlot(), 0);
    EXPECT_EQ(scene_->getField()->getTag(), 0);
    EXPECT_FLOAT_EQ(scene_->getField()->getPositionY(), 0);
    EXPECT_FALSE(scene_->getInfoBox()->isVisible());
    EXPECT_FALSE(slot->getCell()->getSelectMark()->isVisible());

    // Tapping the selected slot again closes the drawer too.
    scene_->onClick_AmmoNode(slot->getCell());
    // No time passes between the two taps: the selection and the tag change with the tap itself,
    // not when the slide ends.
    scene_->onClick_AmmoNode(slot->getCell());
    EXPECT_EQ(user()->getSelectSlot(), 0);
    EXPECT_EQ(scene_->getField()->getTag(), 0);
}

TEST_F(HudTest, TheInfoBoxStandsOverItsSlotWithoutCoveringTheWallHpText) {
    // A node's own rectangle in world coordinates (nothing on the way is turned or scaled).
    const auto worldBox = [](const eng::Node* node) {
        const eng::Vec2 lo = node->convertToWorldSpace({0, 0});
        const eng::Vec2 hi =
            node->convertToWorldSpace({node->getContentSize().width, node->getContentSize().height});
        return eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    };
    for (int slot = 1; slot <= GameScene::kSlotCount; ++slot) {
        AmmoNode* ammo = scene_->getAmmoNode(slot);
        scene_->onClick_AmmoNode(ammo->getCell());
        // The field must come to rest first, since the rectangles are compared in world
        // coordinates.
        advance(0.2f);
        const eng::Rect info = worldBox(scene_->getInfoBox());
        const eng::Rect hpText = worldBox(scene_->getWallHpLabel());
        const eng::Rect slotBox = worldBox(ammo);
        EXPECT_FALSE(info.intersectsRect(hpText)) << "slot " << slot;
        EXPECT_NEAR(info.getMidX(), slotBox.getMidX(), 0.5f) << "slot " << slot;
        EXPECT_GE(info.getMinY(), slotBox.getMaxY()) << "slot " << slot;
        // The second tap on the same slot closes the drawer, so the next slot is opened from the
        // resting state.
        scene_->onClick_AmmoNode(ammo->getCell());
        advance(0.2f);
    }
}

TEST_F(HudTest, TheOneSecondTickLightsTheMissionShopAndManageMarks) {
    // With time left on every item there is no offer to take, which gives the dark mark to start
    // from.
    for (int item = 1; item <= 4; ++item)
        user()->adRemain[item] = 100;
    advance(1.0f);
    EXPECT_FALSE(scene_->getTopButtonAlarm("SHOP")->isVisible());

    user()->addMissionCount(MISSION_KILL_NORMAL, 1e9);
    // One item that has run out is enough for an offer, but it counts only once the server's time
    // has been received.
    user()->adRemain[3] = 0;
    user()->setServerTimeRecv(false);
    advance(1.0f);
    EXPECT_TRUE(scene_->getTopButtonAlarm("MISSION")->isVisible());
    EXPECT_FALSE(scene_->getTopButtonAlarm("SHOP")->isVisible()) << "no offer without the server's clock";
    user()->setServerTimeRecv(true);
    advance(1.0f);
    EXPECT_TRUE(scene_->getTopButtonAlarm("SHOP")->isVisible());
    // The mark for managing gear follows either alarm. It is compared with the flags rather than a
    // fixed value, so the test does not depend on what the profile owns.
    EXPECT_EQ(scene_->getTopButtonAlarm("AMMO")->isVisible(),
              scene_->getAmmoUpgradeAlarm() || scene_->getPartUpgradeAlarm());
}

TEST_F(HudTest, TheInfoButtonShowsTheSelectedSlotsWeaponInItsDetail) {
    const int slot = 2;
    ASSERT_NE(user()->getAmmoSlotUniqueIndex(slot), 0) << "a new player's second slot holds a pistol";
    scene_->onClick_AmmoNode(scene_->getAmmoNode(slot)->getCell());
    // The weapon comes from the slot selected by the tap before, so no sender is needed.
    scene_->onClick_SelectInfo(nullptr);
    PopupBase* detail = scene_->getPopup("PopupItemInfo");
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(scene_->popups.front(), detail);
}
