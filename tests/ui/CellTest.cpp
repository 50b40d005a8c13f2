// Item tiles, list rows in their three roles (and reused across roles), the one-second refresh, and
// the selection strip, over the shipped tables and a fresh profile.
#include <gtest/gtest.h>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "engine/render/Renderer.h"
#include "engine/services/DeviceLanguage.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/GradeStar.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"
#include "ui/KvLabel.h"
#include "ui/KvSprite.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"
#include "ui/UiTestFixture.h"

namespace {

// Fixture for the tile, row, strip and grid tests. Each test fills a widget from the profile or
// the tables, draws it, and reads its parts back through getters. Many draw the same widget twice
// with different records, because what the first draw leaves behind (a box, a colour, a disabled
// button) is what the second has to undo.
class CellTest : public uitest::ProfileUiTest {
protected:
    // Frames are compared by pointer, so a check against this passes only when the widget holds
    // the very frame object the cache has under that name.
    static eng::SpriteFrame* frame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    // An owned weapon of the kind, fitted to the slot (0 for none).
    InfoAmmo* ownWeapon(int kind, int slot) {
        // The free unique index is fetched first because the load, the slot and the lookup all
        // need the same one. Level 7 and grade 3 are fixed here, and the tile test expects them
        // back as "Lv.7" and a star grade of 3.
        const int unique = user()->findAmmoUniqueIndex();
        user()->loadAmmo(unique, kind, 7, 3);
        if (slot) user()->setAmmoSlotUniqueIndex(slot, unique);
        // The record is looked up again by its unique index, so the test holds the one the profile
        // keeps, with its slot already set.
        return user()->getAmmo(unique);
    }
};

TEST_F(CellTest, AWeaponTileShowsPictureLevelStarsAndItsSlot) {
    int taps = 0;
    CellItem* tile = CellItem::create(CellItem::TypeFrame, [&taps](CellItem*) { ++taps; });
    tile->setPosition(200, 200);
    scene_->addChild(tile);

    // Kind 2 in slot 3 gives two different numbers to look for: the kind picks weapon2.png and the
    // slot picks icon_box_equip3.png, so mixing the two up would fail.
    tile->setInfo(ownWeapon(2, 3));
    tile->drawCell();
    EXPECT_TRUE(tile->getIcon()->isVisible());
    EXPECT_EQ(tile->getIcon()->getSpriteFrame(), frame("weapon2.png"));
    EXPECT_EQ(tile->getIcon()->getColor(), eng::Color3B(225, 215, 200));
    EXPECT_EQ(tile->getLevelLabel()->getString(), "Lv.7");
    EXPECT_TRUE(tile->getGradeStar()->isVisible());
    EXPECT_EQ(tile->getGradeStar()->getGrade(), 3);
    EXPECT_TRUE(tile->getEquipBox()->isVisible());
    EXPECT_EQ(tile->getEquipMark()->getSpriteFrame(), frame("icon_box_equip3.png"));
    EXPECT_FALSE(tile->getCountLabel()->isVisible());

    // The same tile now takes a weapon that is in no slot. The equip box shown by the first draw
    // has to be hidden again, not merely left alone.
    tile->setInfo(ownWeapon(4, 0));
    tile->drawCell();
    EXPECT_FALSE(tile->getEquipBox()->isVisible());

    tap({200, 200});
    EXPECT_EQ(taps, 1);
}

TEST_F(CellTest, AGoodsTileShowsItsCountOnly) {
    CellItem* tile = CellItem::create(CellItem::TypeCheck, nullptr);
    scene_->addChild(tile);
    // A weapon is drawn first on purpose. It turns on the level, the stars and the tint, so the
    // goods draw below passes only if it clears all of them.
    tile->setInfo(ownWeapon(1, 0));
    tile->drawCell();
    tile->setInfo(RESOURCES_GOODS, GOODS_RUBY, 500);
    tile->drawCell();
    EXPECT_EQ(tile->getIcon()->getSpriteFrame(), frame("icon_ruby.png"));
    EXPECT_EQ(tile->getIcon()->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(tile->getCountLabel()->getString(), "x500");
    EXPECT_TRUE(tile->getCountLabel()->isVisible());
    EXPECT_FALSE(tile->getGradeStar()->isVisible());
    EXPECT_FALSE(tile->getLevelLabel()->isVisible());
    EXPECT_FALSE(tile->getSelectMark()->isVisible());
    EXPECT_EQ(tile->getSelectMark()->getSpriteFrame(), frame("icon_check.png"));

    // A part is tinted like a weapon, while goods are plain white. Coming straight after the ruby,
    // this also checks that the white does not stick.
    tile->setInfo(RESOURCES_PART, 4, 2);
    tile->drawCell();
    EXPECT_EQ(tile->getIcon()->getColor(), eng::Color3B(225, 215, 200));
}

TEST_F(CellTest, AShopRowPaidInGoodsLooksDimmedUntilTheGoodsLandButStaysPressable) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    InfoShop* offer = GameMgr::GetShopInfo(5);
    // Guards the test against table changes: the price index and count are used as a goods kind
    // and an amount below, which holds only for an offer of this price type.
    ASSERT_EQ(offer->getPriceType(), RESOURCES_GOODS);
    // One short of the price is the smallest shortfall, so adding a single unit later lands
    // exactly on the price and checks that an equal amount is enough.
    user()->setGoods(offer->getPriceIndex(), offer->getPriceCount() - 1, false);
    row->drawCell(offer);
    EXPECT_TRUE(row->getPriceButton()->isDimmed());
    EXPECT_TRUE(row->getPriceButton()->isEnabled()) << "a tap still reaches the shop's refusal";
    const eng::Color3B dimmed = row->getPriceButton()->getColor();

    user()->addGoods(offer->getPriceIndex(), 1);
    // Nothing redraws the row after the goods arrive, so the change has to come from the row's own
    // refresh. 61 frames go just past the one-second interval.
    frames(61);
    EXPECT_FALSE(row->getPriceButton()->isDimmed()) << "within a second of the goods landing";
    EXPECT_NE(row->getPriceButton()->getColor(), dimmed);
}

TEST_F(CellTest, AWallRowIsEnabledOnceTheGoldSufficesWithinASecond) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    InfoWall* wall = user()->getWall(WALL_MAX_HP);
    const double price = wall->getPrice(wall->getLevel());
    // Again one short of the price. Unlike the goods offer, which is dimmed but pressable, a wall
    // row that cannot be paid for has its button disabled outright.
    user()->setGoods(GOODS_GOLD, price - 1, false);
    row->drawCell(wall);
    EXPECT_FALSE(row->getPriceButton()->isEnabled());
    EXPECT_EQ(row->getPriceButton()->getLabel()->getString(), Language::Lang("level_up"));
    EXPECT_EQ(row->getLine(0)->getString(),
              Language::Lang(wall->getName()) + " Lv." + std::to_string(wall->getLevel()));

    // The gold is now exactly the price. After 30 frames the button must still be off, which shows
    // that the row looks at the gold at intervals instead of reacting to the change; 31 more, 61
    // in all, pass the refresh.
    user()->setGoods(GOODS_GOLD, price, false);
    frames(30);
    EXPECT_FALSE(row->getPriceButton()->isEnabled());
    frames(31);
    EXPECT_TRUE(row->getPriceButton()->isEnabled());
}

TEST_F(CellTest, AVideoOfferShowsItsCoolDownAndARowReusedForGoodsIsEnabledAgain) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    InfoShop* video = GameMgr::GetShopInfo(2);
    ASSERT_EQ(video->getPriceType(), 0);
    // The cool-down is in seconds and is stored under the offer's own index, 2. 3725 is 3600 + 120
    // + 5, one hour, two minutes and five seconds, hence "01:02:05".
    user()->adRemain[2] = 3725;
    row->drawCell(video);
    EXPECT_EQ(row->getPriceButton()->getLabel()->getString(), "01:02:05");
    EXPECT_FALSE(row->getPriceButton()->isEnabled());
    EXPECT_FALSE(row->getPriceButton()->getIcon2()->isVisible());
    // With no price icon the title sits at mid-height, 64 of 128. The goods offer further down
    // shows the icon and its title moves up to 128 * 0.74 = 94.72.
    EXPECT_FLOAT_EQ(row->getPriceButton()->getLabel()->getPositionY(), 64);

    user()->adRemain[2] = 0;
    // Without an argument, drawCell draws the record the row already holds, so only the cool-down
    // differs from the draw before.
    row->drawCell();
    EXPECT_EQ(row->getPriceButton()->getLabel()->getString(), Language::Lang("shop_ad"));
    EXPECT_TRUE(row->getPriceButton()->isEnabled());

    // The same row, disabled by a cool-down, reused for an offer paid in goods.
    user()->adRemain[2] = 100;
    row->drawCell(video);
    ASSERT_FALSE(row->getPriceButton()->isEnabled());
    InfoShop* goods = GameMgr::GetShopInfo(5);
    ASSERT_NE(goods->getPriceType(), 0);
    row->drawCell(goods);
    // The enabled state, the icon and the title height were all changed by the cool-down draw.
    // Each must be set again by the goods draw, or the reused row would show an offer that cannot
    // be pressed.
    EXPECT_TRUE(row->getPriceButton()->isEnabled());
    EXPECT_TRUE(row->getPriceButton()->getIcon2()->isVisible());
    EXPECT_FLOAT_EQ(row->getPriceButton()->getLabel()->getPositionY(), 128 * 0.74f);
    EXPECT_EQ(row->getInfoShop(), goods);
}

TEST_F(CellTest, AConfirmationOfferShowsItsCoolDownAndStaysPressableForTheShopsRefusal) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    InfoShop* confirm = GameMgr::GetShopInfo(4);
    // Price type 0 covers this offer as well as the video one above. The price index of 1 is
    // checked too, since this offer must stay pressable during its cool-down, where the video
    // offer is disabled.
    ASSERT_EQ(confirm->getPriceType(), 0);
    ASSERT_EQ(confirm->getPriceIndex(), 1);
    // One row runs through the cases in order. The third repeats the first, so it fails if the
    // cool-down title outlives the cool-down.
    const struct {
        int remain;
        std::string title;
    } cases[] = {{0, TextFormat::Format(Language::Lang("shop_price"), confirm->getPriceCount())},
                 {3725, "01:02:05"},
                 {0, TextFormat::Format(Language::Lang("shop_price"), confirm->getPriceCount())}};
    for (const auto& c : cases) {
        user()->adRemain[4] = c.remain;
        row->drawCell(confirm);
        EXPECT_EQ(row->getPriceButton()->getLabel()->getString(), c.title) << c.remain;
        EXPECT_TRUE(row->getPriceButton()->isEnabled()) << c.remain;
        EXPECT_FALSE(row->getPriceButton()->getIcon2()->isVisible()) << c.remain;
    }
}

TEST_F(CellTest, RowButtonsAreNamedByRoleAndRecordIndex) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    InfoWall* wall = user()->getWall(WALL_HEAL);
    row->drawCell(wall);
    EXPECT_EQ(row->getPriceButton()->getName(), "WallRow" + std::to_string(wall->getIndex()));
    row->drawCell(GameMgr::GetShopInfo(4));
    EXPECT_EQ(row->getPriceButton()->getName(), "ShopRow4");
    row->drawCell(GameMgr::GetMissionInfo(MISSION_KILL_MANY, 1));
    EXPECT_EQ(row->getPriceButton()->getName(), "MissionRow3");
    // The cast picks the mission overload, as a bare nullptr would fit every overload that takes a
    // pointer. With no record the name becomes empty, so a cleared row does not keep answering to
    // "MissionRow3".
    row->drawCell(static_cast<InfoMission*>(nullptr));
    EXPECT_EQ(row->getPriceButton()->getName(), "");
}

// Every row of the shipped tables, in both languages, keeps its texts clear of the price button.
class CellListFitTest : public CellTest, public ::testing::WithParamInterface<eng::LanguageType> {
protected:
    void SetUp() override {
        // Set before the base fixture is built, so that whatever it loads already sees the chosen
        // language.
        eng::DeviceLanguage::setOverride(GetParam());
        CellTest::SetUp();
    }
    void TearDown() override {
        CellTest::TearDown();
        // The override is static and would outlast this test, so it is cleared last, after the
        // base has been torn down in the same language it was set up in.
        eng::DeviceLanguage::clearOverride();
    }
    // Every shown line ends left of the price button (both are children of the row's background).
    static void expectClearOfTheButton(CellList* row, const std::string& what) {
        const float buttonLeft = row->getPriceButton()->getBoundingBox().getMinX();
        for (int i = 0; i < 3; ++i) {
            KvLabel* line = row->getLine(i);
            // An empty line shows nothing, so where its box ends does not matter. The others are
            // measured by their bounding box, in which a shrunk line counts at its shrunk width.
            if (line->getString().empty()) continue;
            EXPECT_LT(line->getBoundingBox().getMaxX(), buttonLeft) << what << ", line " << i;
        }
    }
};

TEST_P(CellListFitTest, LongLinesShrinkLeftOfTheButtonAndShortOnesKeepTheirSize) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    // One row is reused for every mission, offer and wall, so each text is also fitted after
    // whatever scale the previous one left.
    for (InfoMission* mission : GameMgr::GetMissionInfo()) {
        row->drawCell(mission);
        expectClearOfTheButton(row, "mission " + std::to_string(mission->getIndex()) + " level " +
                                        std::to_string(mission->getLevel()));
    }
    for (InfoShop* offer : GameMgr::GetShopInfo()) {
        row->drawCell(offer);
        expectClearOfTheButton(row, "offer " + std::to_string(offer->getIndex()));
    }
    for (InfoWall* wall : user()->getWall()) {
        row->drawCell(wall);
        expectClearOfTheButton(row, "wall " + std::to_string(wall->getIndex()));
    }
    // "[LV.1] Defeat 50 enemies in Normal mode" is too long at full size; a short text after it in the
    // same row is shown at full size again.
    row->drawCell(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1));
    // Only the English text is known to need shrinking. In Korean the line has only to stay clear
    // of the button, which the loop has already checked.
    if (GetParam() == eng::LanguageType::ENGLISH) {
        EXPECT_LT(row->getLine(0)->getScaleX(), 1);
    }
    // The scale must return to exactly 1. A fit that only ever shrank would leave this short title
    // at the mission's size.
    row->drawCell(GameMgr::GetShopInfo(1));
    EXPECT_FLOAT_EQ(row->getLine(0)->getScaleX(), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, CellListFitTest,
                         ::testing::Values(eng::LanguageType::ENGLISH, eng::LanguageType::KOREAN));

TEST_F(CellTest, AMissionRowShowsItsProgressAndColouredLevel) {
    CellList* row = CellList::create(nullptr);
    scene_->addChild(row);
    // The record is taken at the profile's current level for this mission, so its maximum is the
    // one the profile's count is working towards.
    InfoMission* mission =
        GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, user()->getMissionLevel(MISSION_KILL_NORMAL));
    ASSERT_NE(mission, nullptr);
    user()->setMissionCount(MISSION_KILL_NORMAL, mission->getMaxCount() / 4);
    row->drawCell(mission);
    EXPECT_TRUE(row->getProgressFrame()->isVisible());
    // The bar is compared with the count the profile reports, not with a flat 25, because a
    // quarter may not be a whole count. The tolerance on the next check is one count: with a
    // maximum of 50, a quarter is 12.5, and a stored 12 would show 24, within the allowed 2.
    const double shown = user()->getMissionCount(MISSION_KILL_NORMAL) / mission->getMaxCount() * 100;
    EXPECT_NEAR(row->getProgressBar()->getPercentage(), shown, 0.01);
    EXPECT_NEAR(shown, 25, 100 / mission->getMaxCount());
    EXPECT_EQ(row->getLine(0)->getCharColors().front(), eng::Color3B(0, 173, 181));
    // rfind from position 0 can match only at the start, so this is a "starts with" test. It also
    // shows that the string read back has no colour tag in front of the level.
    EXPECT_EQ(row->getLine(0)->getString().rfind("[LV.", 0), 0u);
    EXPECT_FALSE(row->getPriceButton()->isEnabled());
    EXPECT_EQ(row->getLine(1)->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));

    user()->setMissionCount(MISSION_KILL_NORMAL, mission->getMaxCount());
    // A full count turns the claim button on, where a quarter left it off. The record is
    // unchanged, so the draw without an argument is enough.
    row->drawCell();
    EXPECT_TRUE(row->getPriceButton()->isEnabled());

    // Reused as a wall row: the mission's bar and centred line are gone.
    row->drawCell(user()->getWall(WALL_HEAL));
    EXPECT_FALSE(row->getProgressFrame()->isVisible());
    EXPECT_EQ(row->getLine(1)->getAnchorPoint(), eng::Vec2(0, 0.5f));
    EXPECT_EQ(row->getInfoMission(), nullptr);
}

TEST_F(CellTest, AHiddenRowStopsRefreshingAndTheButtonRunsTheCallback) {
    int clicks = 0;
    CellList* row = CellList::create([&clicks](CellList*) { ++clicks; });
    row->setPosition(375, 400);
    scene_->addChild(row);
    user()->setGoods(GOODS_GOLD, 1e12, false);
    row->drawCell(user()->getWall(WALL_MAX_HP));
    // The button's position is relative to its parent, so the parent does the conversion to the
    // world point the tap needs.
    tap(row->getPriceButton()->getParent()->convertToWorldSpace(row->getPriceButton()->getPosition()));
    EXPECT_EQ(clicks, 1);
    row->hideCell();
    // With no gold a live refresh would disable the button within 61 frames. After 70 it is still
    // enabled, and that stale state is the proof that hiding the row stopped the refresh.
    user()->setGoods(GOODS_GOLD, 0, false);
    frames(70);
    EXPECT_TRUE(row->getPriceButton()->isEnabled());
}

TEST_F(CellTest, TheStripListsFreeItemsAndThoseOfTheSelectedSlotAndSwitchesLists) {
    // Slot 2 is the selected one, so the weapon of kind 5 must be listed and the one in slot 4
    // must not.
    ownWeapon(5, 2);
    ownWeapon(6, 4);
    user()->setSelectSlot(2);
    SelectView* strip = SelectView::create();
    strip->setAnchorPoint({0.5f, 1});
    strip->setPosition(375, 300);
    scene_->addChild(strip);
    eng::Node* picked = nullptr;
    strip->showView([&picked](eng::Node* tile) { picked = tile; });

    EXPECT_FALSE(strip->isPartList());
    EXPECT_EQ(strip->getSwitchButton()->getLabel()->getString(), Language::Lang("part"));
    for (InfoAmmo* weapon : strip->getAmmoList())
        EXPECT_TRUE(!weapon->isSlot() || weapon->getSlot() == 2);
    // The loop above would also pass on an empty list, so this one makes sure that the weapon in
    // the selected slot is really there.
    bool slotTwoListed = false;
    for (InfoAmmo* weapon : strip->getAmmoList())
        slotTwoListed |= weapon->getSlot() == 2;
    EXPECT_TRUE(slotTwoListed);

    // The first tile is the one in the slot (sorted first), with its selection frame.
    eng::TableViewCell* first = strip->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    auto* tile = static_cast<CellItem*>(first->getChildByTag(SelectView::kTileTag));
    EXPECT_TRUE(tile->getSelectMark()->isVisible());
    EXPECT_EQ(tile->getName(), "StripItem0");
    EXPECT_EQ(strip->getSwitchButton()->getName(), "StripSwitch");
    tap(tile->getParent()->convertToWorldSpace(tile->getPosition()));
    EXPECT_EQ(picked, tile);

    // The point is in the strip's own space and lies on the switch button. The button names the
    // list it leads to, so it reads "ammo" once the parts are showing.
    tap(strip->convertToWorldSpace({80, 50}));
    EXPECT_TRUE(strip->isPartList());
    EXPECT_EQ(strip->getSwitchButton()->getLabel()->getString(), Language::Lang("ammo"));
    // At most seven cells are in use however many parts are owned; with fewer than seven there is
    // one for each part.
    EXPECT_EQ(strip->getTableView()->getCellsInUseCount(),
              std::min<std::size_t>(strip->getPartList().size(), 7));
}

// The screens' grids: tiles whose buttons are bound to the grid's scroll view.
class TileGrid : public KvGridViewDataSource, public KvGridViewDelegate {
public:
    // The vector is borrowed and written to on every tap, so it has to outlive the grid's tiles.
    explicit TileGrid(std::vector<int>* tapped) : tapped_(tapped) {}
    eng::Size cellSizeForTable(KvGridView*) override { return {136, 136}; }
    int numberOfCellsInTableView(KvGridView*) override { return count; }
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int idx) override {
        eng::TableViewCell* cell = grid->dequeueCell();
        if (!cell) {
            cell = eng::TableViewCell::create();
            // The callback is given once, when the tile is made, and the tile is then reused for
            // other items. It therefore reads the count at the moment of the tap instead of
            // capturing idx, which would go stale.
            CellItem* tile = CellItem::create(
                CellItem::TypeFrame, [this](CellItem* t) { tapped_->push_back(t->getGoodsCount()); });
            tile->setPosition(68, 68);
            // Ties the button to the grid, so that a drag starting on a tile scrolls the grid
            // instead of clicking.
            tile->getButton()->setScrollView(grid);
            cell->addChild(tile, 0, 1);
        }
        auto* tile = static_cast<CellItem*>(cell->getChildByTag(1));
        // The item's index is passed as its goods count, which makes each tile identify itself:
        // tapping item 1 records a 1.
        tile->setInfo(RESOURCES_GOODS, GOODS_GOLD, idx);
        tile->drawCell();
        return cell;
    }
    void tableCellTouched(KvGridView*, eng::TableViewCell*) override {}

    int count = 200;

private:
    std::vector<int>* tapped_;
};

KvGridView* tileGrid(TileGrid& source, eng::Node* parent) {
    // The view holds exactly five columns and four rows of 136 (680 by 544). The default 200 items
    // make 40 rows, so most of them start out of view.
    KvGridView* grid = KvGridView::create(&source, {680, 544}, 5);
    grid->setPosition(35, 300);
    grid->setVerticalFillOrder(KvGridView::TopDown);
    grid->gridDelegate = &source;
    parent->addChild(grid);
    // Loaded last, when the fill order is already set and the grid is in the scene.
    grid->reloadData();
    return grid;
}

TEST_F(CellTest, TilesInAGridClickOnATapAndScrollOnADrag) {
    std::vector<int> tapped;
    TileGrid source(&tapped);
    KvGridView* grid = tileGrid(source, scene_);
    const float top = grid->getContentOffset().y;

    // The second tile of the first row.
    const uitest::Vec2 second =
        grid->getContainer()->convertToWorldSpace(grid->_offsetFromIndex(1) + uitest::Vec2(68, 68));
    tap(second);
    ASSERT_EQ(tapped, std::vector<int>{1});

    // The drag starts on the tile that was just tapped and moves up by 200, more than one row of
    // 136. That takes the first row out of view, and the tap count must stay at one.
    drag(second, path(second, second + uitest::Vec2(0, 200), 10));
    frames(60);
    EXPECT_EQ(tapped.size(), 1u);
    EXPECT_GT(grid->getContentOffset().y, top);
    EXPECT_EQ(grid->cellAtIndex(0), nullptr);  // scrolled out and recycled
}

// A tile held while its grid moves under the finger (the owner scrolls it, or reloads it and puts the
// offset back) is recycled and shown again for another item: lifting the finger taps neither item.
TEST_F(CellTest, ATileRecycledUnderAFingerDoesNotClickWhenTheFingerLifts) {
    // Offset zero is the far end from the top row: the content is 5440 high in a view of 544, so
    // the held tile leaves the view.
    const auto scrollAway = [](KvGridView* grid) { grid->setContentOffset({0, 0}); };
    // Nothing appears to move here, yet the reload takes every cell back and hands it out again,
    // so the tile under the finger may now stand for another item.
    const auto reloadInPlace = [](KvGridView* grid) {
        const uitest::Vec2 offset = grid->getContentOffset();
        grid->reloadData();
        grid->setContentOffset(offset);
    };
    // The unary plus turns each lambda into a plain function pointer. Two lambdas never share a
    // type, and the second pair must convert to the type of the first.
    for (const auto& [what, move] :
         {std::pair{"scrolled away", +scrollAway}, {"reloaded in place", +reloadInPlace}}) {
        SCOPED_TRACE(what);
        std::vector<int> tapped;
        TileGrid source(&tapped);
        KvGridView* grid = tileGrid(source, scene_);
        const uitest::Vec2 second =
            grid->getContainer()->convertToWorldSpace(grid->_offsetFromIndex(1) + uitest::Vec2(68, 68));
        touch(uitest::TouchPhase::Began, second);
        frames(1);
        move(grid);
        frames(1);
        touch(uitest::TouchPhase::Ended, second);
        frames(1);
        EXPECT_EQ(tapped, std::vector<int>{}) << "tapped item " << (tapped.empty() ? -1 : tapped[0]);
        // The source and the vector end with this pass while the scene lives on, so the grid must
        // go first. It would also lie under the next pass's grid at the same place.
        grid->removeFromParent();
    }
}

// Cells a grid recycles stay in it, hidden, and come back at other places: through reloads that
// shrink and grow it (leaving recycled tiles where no item is now) and through scrolling, it draws and
// answers a tap as a fresh grid in its state.
TEST_F(CellTest, AGridReusingItsTilesDrawsAndClicksAsAFreshOne) {
    std::vector<int> tapped, freshTapped;
    TileGrid source(&tapped), freshSource(&freshTapped);
    KvGridView* grid = tileGrid(source, scene_);
    // Fourth column of the top row in view.
    const uitest::Vec2 point = grid->convertToWorldSpace({3 * 136 + 68, 544 - 68});
    struct State {
        KvGridView::VerticalFillOrder order;
        int count;
        int rowsDown;
    };
    // The order matters, because the one reused grid carries its cells from each state to the
    // next. Going from 12 to 3 leaves spare tiles, 200 asks for more, and the changes of fill
    // order put the same tiles in other places.
    const State states[] = {
        {KvGridView::TopDown, 12, 0},   {KvGridView::TopDown, 3, 0},     {KvGridView::TopDown, 200, 2},
        {KvGridView::TopDown, 200, 7},  {KvGridView::BottomUp, 12, 0},   {KvGridView::BottomUp, 3, 0},
        {KvGridView::BottomUp, 200, 0}, {KvGridView::BottomUp, 200, -4}, {KvGridView::TopDown, 12, 0},
    };
    eng::Renderer renderer(nullptr);
    for (const State& s : states) {
        auto setUp = [&s](TileGrid& tiles, KvGridView* g) {
            tiles.count = s.count;
            g->setVerticalFillOrder(s.order);
            g->reloadData();
            // The offset is read after the reload, so the rows count from where the reload left
            // the grid; two rows down adds 272.
            g->setContentOffset(g->getContentOffset() + uitest::Vec2(0, 136.0f * s.rowsDown));
        };
        const std::string state = std::to_string(s.count) + " items, " + std::to_string(s.rowsDown) +
                                  (s.order == KvGridView::TopDown ? " rows down" : " rows down bottom-up");
        setUp(source, grid);
        // Both grids lie at the same place. Hiding one while the other is drawn and tapped keeps
        // the frame counts and the taps separate.
        grid->setVisible(false);
        KvGridView* fresh = tileGrid(freshSource, scene_);
        setUp(freshSource, fresh);
        const eng::FrameStats expected = renderer.drawFrame(scene_);
        freshTapped.clear();
        tap(point);
        fresh->removeFromParent();
        grid->setVisible(true);

        const eng::FrameStats drawn = renderer.drawFrame(scene_);
        // A leftover tile that is still drawn would add triangles or draw calls compared with the
        // fresh grid, even where it is hard to see.
        EXPECT_EQ(drawn.triangles, expected.triangles) << state;
        EXPECT_EQ(drawn.drawCalls, expected.drawCalls) << state;
        tapped.clear();
        tap(point);
        EXPECT_EQ(tapped, freshTapped) << state;
    }
}

}  // namespace
