// Draws every toolkit class in its states into one headless frame, in English and in Korean, and writes
// them as toolkit_gallery.png and toolkit_gallery_ko.png into the build tree for people to look at. A
// few pixels are checked where the look is the behaviour (bars, the radial wipe, the dimmed popup).
//
// Three columns of 750 × 1334: the widgets, a popup with a grid of item tiles, and the default popup
// with three toasts; text fields above the second and third (empty with its placeholder, a text too
// long for the field, and the focused one with its caret and an input method's composition). Full-screen
// layers are moved into their column.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/render/LayerColor.h"
#include "engine/services/DeviceLanguage.h"
#include "engine/view/HeadlessView.h"
#include "render/RenderTestScene.h"
#include "support/LogAssertions.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/GradeStar.h"
#include "ui/KvButton.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"
#include "ui/KvLabel.h"
#include "ui/KvSprite.h"
#include "ui/PopupBase.h"
#include "ui/PopupList.h"
#include "ui/PopupMgr.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"
#include "ui/TextButton.h"
#include "ui/TextField.h"
#include "ui/ToolkitFiles.h"
#include "ui/UiTestFixture.h"

namespace {

// The view is 2250 by 1334. Things are placed in these units throughout, with the second column
// starting at x = 750 and the third at 1500.
constexpr int kColumn = 750;
constexpr int kWidth = 3 * kColumn;
constexpr int kHeight = 1334;
// Doubles as the expected colour where the radial wipe must leave the background showing.
const eng::Color3B kBackdrop(225, 225, 225);
const eng::Color3B kDark(64, 61, 57);

// The reward popup's grid: one tile per owned weapon.
class TileGrid : public KvGridViewDataSource, public KvGridViewDelegate {
public:
    eng::Size cellSizeForTable(KvGridView*) override { return {136, 136}; }
    int numberOfCellsInTableView(KvGridView*) override { return static_cast<int>(items.size()); }
    eng::TableViewCell* tableCellAtIndex(KvGridView* grid, int idx) override {
        eng::TableViewCell* cell = grid->dequeueCell();
        if (!cell) {
            cell = eng::TableViewCell::create();
            // No callback is given, since nothing in the gallery taps these tiles.
            CellItem* tile = CellItem::create(CellItem::TypeFrame, nullptr);
            tile->setPosition(68, 68);
            tile->getButton()->setScrollView(grid);
            cell->addChild(tile, 0, 1);
        }
        auto* tile = static_cast<CellItem*>(cell->getChildByTag(1));
        tile->setInfo(items.at(static_cast<std::size_t>(idx)));
        tile->drawCell();
        // Both marks are set on every call, on or off, because the cell may have been used for
        // another item before. They come after drawCell so that it cannot overrule them.
        tile->getSelectMark()->setVisible(idx == 2);
        tile->getAlarm()->setVisible(idx == 1);
        return cell;
    }
    void tableCellTouched(KvGridView*, eng::TableViewCell*) override {}

    eng::RefVector<InfoAmmo> items;
};

class ScenePopups : public PopupList {
public:
    // Returned by reference, so a popup added through the installed list lands in this same
    // vector, the one buildGridPopup fills directly.
    eng::RefVector<PopupBase>& getPopups() override { return popups; }
    eng::RefVector<PopupBase> popups;
};

class GalleryTest : public uitest::ProfileUiTest, public ::testing::WithParamInterface<eng::LanguageType> {
protected:
    void SetUp() override {
        // The language has to be in place before the base fixture sets up, and it is cleared only
        // after that fixture is gone.
        eng::DeviceLanguage::setOverride(GetParam());
        uitest::ProfileUiTest::SetUp();
        view_ = eng::HeadlessView::create(kWidth, kHeight);
        ASSERT_NE(view_, nullptr);
        // The design size equals the view's size, so one unit is one pixel. The pixel checks at
        // the end depend on this.
        director_->setDesignResolutionSize(kWidth, kHeight);
        director_->setView(view_);
        PopupList::install(&popups_);
    }
    void TearDown() override {
        // The installed list is a member of this fixture, so it is taken out before it is emptied
        // and destroyed. The popup manager was started on the base fixture's scene and is
        // therefore destroyed before the base is torn down.
        PopupList::install(nullptr);
        popups_.popups.clear();
        PopupMgr::destroyInstance();
        uitest::ProfileUiTest::TearDown();
        eng::DeviceLanguage::clearOverride();
    }
    // Returns the node it was given, in its own type, so that creating, placing and filling a
    // widget can be chained. The default z of 1 keeps it above the backdrop at -10.
    template <typename T>
    T* put(T* node, float x, float y, int z = 1) {
        node->setPosition(x, y);
        scene_->addChild(node, z);
        return node;
    }
    eng::Label* caption(const std::string& text, float x, float y) {
        eng::Label* label = eng::Label::createWithTTF(text, toolkit::kMainFont, 20);
        label->setColor(kDark);
        // Anchored at its left edge, so x is where the text begins, whatever its length.
        label->setAnchorPoint({0, 0.5f});
        return put(label, x, y);
    }
    // The three looks of a button side by side: normal, pressed, disabled.
    void threeStates(const std::function<KvButtonItem*()>& make, float y, float spacing) {
        // The factory is called once for each state, because a button can show only one look at a
        // time. With a spacing of 250 they stand at x = 140, 390 and 640.
        for (int state = 0; state < 3; ++state) {
            KvButtonItem* item = put(make(), 140 + spacing * static_cast<float>(state), y);
            // The pressed look is set directly. Sending a touch would hold only one button at a
            // time.
            if (state == 1) item->selected();
            if (state == 2) item->setEnabled(false, false);
        }
    }
    void buildWidgets() {
        // Covers all three columns and lies below everything else.
        put(eng::LayerColor::create(eng::Color4B(kBackdrop, 255), kWidth, kHeight), 0, 0, -10);
        caption("normal / pressed / disabled", 20, 1310);
        threeStates(
            [] {
                TextButton* b = TextButton::createWithBox({240, 72}, nullptr);
                b->setText(GameMgr::GetStageModeName(STAGE_MODE_NORMAL) + "\n" +
                               GameMgr::GetStageGradeName(1) + " - 1",
                           0);
                return b;
            },
            1250, 250);
        threeStates(
            [] {
                PriceButton* b = PriceButton::create({160, 128}, nullptr);
                b->setTitleText(Language::Lang("level_up"), 0);
                b->setPriceData(RESOURCES_GOODS, GOODS_GOLD, 724740000, true);
                return b;
            },
            1120, 250);
        threeStates(
            [] {
                KvButtonItem* b = KvButtonItem::createWithSpriteFrame("circle_72.png", nullptr);
                b->getBackground()->setColor(kDark);
                b->createIcon("icon_top_manage.png", true);
                b->getIcon()->setScale(1.2f);
                b->actionScale(0.05f, 1, 0.8f, 1);
                b->actionColor(0.05f, eng::Color3B::WHITE, {160, 160, 160}, {90, 90, 90});
                return b;
            },
            1000, 250);

        KvLabel* level = KvLabel::createWithTTF("", toolkit::kMainFont, 30);
        level->setColor(kDark);
        // Markup is switched on before the text is set. [00ADB5] is the hex form of (0, 173, 181)
        // and [-] ends the colour, while [LV.3] is no colour code and stays as text.
        level->setBBCode(true);
        level->setAnchorPoint({0, 0.5f});
        level->setString("[00ADB5][LV.3][-] " + Language::Lang(GameMgr::GetAmmoInfo(1)->getName()) +
                         "  [FF0000]" + Language::Lang("grade_up") + "[-]");
        put(level, 20, 910);

        // The bars stand at 0, 50 and 100 percent, at y = 840, 790 and 740. They are kept in bars_
        // so that the pixel checks can find them again.
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* back =
                put(eng::Sprite::createWithSpriteFrameName("barbg.png"), 375, 840 - 50.0f * i);
            // Almost black behind a pure red fill, so the red channel alone tells whether a pixel
            // is filled: about 10 where it is empty and 255 where it is full.
            back->setColor({10, 0, 0});
            KvSprite* fill = KvSprite::createWithSpriteFrameName("bar.png");
            fill->setColor({255, 0, 0});
            fill->setAnchorPoint({0, 0});
            fill->setPosition(4, 4);
            fill->setProgressType(KvSprite::TypeBar);
            fill->setPercentage(50.0f * static_cast<float>(i));
            back->addChild(fill);
            bars_[i] = fill;
        }
        // One wipe well short of a quarter turn and one past half. The first, at 10 percent, is
        // the one checked pixel by pixel.
        for (int i = 0; i < 2; ++i) {
            KvSprite* radial = KvSprite::createWithSpriteFrameName("circle_72.png");
            radial->setColor({0, 173, 181});
            radial->setProgressType(KvSprite::TypeRadial);
            radial->setPercentage(i == 0 ? 10 : 65);
            put(radial, 80 + 100.0f * i, 670);
            radials_[i] = radial;
        }
        const int grades[4] = {1, 5, 6, 12};
        for (int i = 0; i < 4; ++i) {
            eng::Scale9Sprite* tile =
                eng::Scale9Sprite::createWithSpriteFrameName("circle_16.png", {7, 7, 2, 2});
            tile->setContentSize({120, 40});
            tile->setColor({10, 0, 0});
            put(tile, 300 + 125.0f * i, 670);
            GradeStar* stars = GradeStar::create();
            stars->setGrade(grades[i]);
            // The middle of the 120 by 40 tile.
            stars->setPosition(60, 20);
            tile->addChild(stars);
        }

        // The three row roles, and the selection strip at the bottom.
        user()->setGoods(GOODS_GOLD, 1e9, false);
        CellList* wall = put(CellList::create(nullptr), 375, 540);
        wall->drawCell(user()->getWall(WALL_MAX_HP));
        // A running cool-down, so the row shows its disabled button with "01:02:05" instead of the
        // usual title.
        user()->adRemain[2] = 3725;
        CellList* shop = put(CellList::create(nullptr), 375, 375);
        shop->drawCell(GameMgr::GetShopInfo(2));
        InfoMission* mission = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
        user()->setMissionCount(MISSION_KILL_NORMAL, mission->getMaxCount() / 2);
        CellList* missionRow = put(CellList::create(nullptr), 375, 210);
        missionRow->drawCell(mission);

        // Slot 3 holds the grade-4 weapon from ownWeapons, which must have run by now, so the
        // strip has a fitted weapon to list.
        user()->setSelectSlot(3);
        SelectView* strip = SelectView::create();
        strip->setContentSize({kColumn, SelectView::kHeight});
        strip->setAnchorPoint({0, 0});
        // Above the other columns' dimmed layers, so that the whole strip reads.
        put(strip, 0, 0, 50000000);
        // Shown last, after the size, the anchor and the slot are settled.
        strip->showView(nullptr);
    }
    // Twelve weapons of grades 1 to 12; the grade-4 one in slot 3.
    void ownWeapons() {
        for (int grade = 1; grade <= 12; ++grade) {
            const int unique = user()->findAmmoUniqueIndex();
            // The kind wraps so that it stays within 1 to 10: grade 9 gives kind 10, grade 10
            // gives 1 and grade 12 gives 3. Levels run from 3 to 36, so the tiles show both
            // one-digit and two-digit numbers.
            user()->loadAmmo(unique, 1 + grade % 10, grade * 3, grade);
            if (grade == 4) user()->setAmmoSlotUniqueIndex(3, unique);
        }
        user()->sortAmmo();
        // Taken after the sort, so the grid shows the weapons in their sorted order. Weapons added
        // later would not be in it.
        grid_.items = user()->getAmmoVector();
    }
    void buildGridPopup() {
        PopupBase* popup = PopupBase::create();
        // The size and position confine the popup to the second column.
        popup->setContentSize({kColumn, kHeight});
        popup->setPosition(kColumn, 0);
        scene_->addChild(popup);
        popups_.popups.pushBack(popup);
        popup->setPopupSize(720, 900);
        popup->getPanel()->setPosition(kColumn / 2, kHeight / 2);
        popup->setTitle(Language::Lang("reward_title"));
        // Read after setPopupSize, because the grid is cut to fit: four units less each way, which
        // at position (2, 2) leaves a margin of two on every side.
        const eng::Size inner = popup->getInnerArea()->getContentSize();
        KvGridView* grid = KvGridView::create(&grid_, {inner.width - 4, inner.height - 4}, 5);
        grid->setPosition(2 - inner.width / 2, 2);
        grid->setDirection(eng::ScrollView::Direction::VERTICAL);
        grid->setVerticalFillOrder(KvGridView::TopDown);
        grid->gridDelegate = &grid_;
        popup->getInnerArea()->addChild(grid);
        grid->setPosition(2, 2);
        grid->reloadData();
        popup->showPopup();
    }
    void buildSystemPopups() {
        PopupMgr* mgr = PopupMgr::Instance();
        // The manager needs the scene before its default layer can be fetched and moved.
        mgr->initPopupMgr(scene_);
        KvLayerColor* layer = mgr->getDefaultLayer();
        layer->setContentSize({kColumn, kHeight});
        layer->setPosition(2 * kColumn, 0);
        // Raised 200 above the middle of the column, to y = 867, which leaves the lower part free
        // for the toasts at y = 200, 320 and 440.
        layer->getChildByTag(100)->setPosition(kColumn / 2, kHeight / 2 + 200);
        mgr->showDefaultPopup(
            PopupMgr::YesNo, Language::Lang("close_game_name"),
            "[00ADB5]" + Language::Lang("close_game_desc") + "[-]\n" + Language::Lang("pool_gold"), nullptr,
            nullptr);
        // Toasts rise from the same place; here they start apart so that all three can be read.
        const char* keys[3] = {"pool_gold", "level_up_max_error", "pool_bag"};
        for (int i = 0; i < 3; ++i) {
            mgr->showToastPopup(Language::Lang(keys[i]));
            mgr->getToast(i)->setPosition(2 * kColumn + kColumn / 2, 200 + 120.0f * static_cast<float>(i));
        }
        // Gives the popup and the toasts time to animate in. The toasts have to be still showing
        // when the picture is taken, so a much longer wait here could lose them.
        frames(30);
    }

    void buildTextFields() {
        const bool korean = GetParam() == eng::LanguageType::KOREAN;
        auto field = [this](float x, float y) {
            TextField* f = TextField::create({600, 70}, "", 30);
            // Above the popups' dimmed layers, as a field inside a popup is.
            return put(f, x, y, 50000000);
        };
        field(kColumn * 1.5f, 1270)
            ->setPlaceholder(korean ? "복원 코드를 입력하세요" : "Enter your restore code");
        field(kColumn * 1.5f, 1170)
            ->setText(korean ? "아주 긴 글은 칸 안에서 옆으로 밀려 끝이 보입니다"
                             : "A text longer than the field scrolls to show its end");
        // Focus has to come before the injected text, which goes to whichever field has it. The
        // placeholder gives way once there is text.
        TextField* focused = field(kColumn * 2.5f, 1270);
        focused->setPlaceholder("-");
        focused->focus();
        director_->injectText(korean ? "코드 AB12 " : "Code AB12 ");
        // The composition is sent apart from the text before it, as an input method does with a
        // character not yet committed, so the picture shows both in one field.
        director_->injectTextComposition("한", 1);
    }

    eng::HeadlessView* view_ = nullptr;
    ScenePopups popups_;
    TileGrid grid_;
    KvSprite* bars_[3] = {};
    KvSprite* radials_[2] = {};
};

TEST_P(GalleryTest, DrawsEveryClassInItsStates) {
    // Every picture, font and string the widgets name is there: nothing is reported.
    const eng::LogCapture log;
    // The weapons come first because both the strip and the popup's grid read them. The system
    // popups follow the widgets, and the text fields go on top of both.
    ownWeapons();
    buildWidgets();
    buildGridPopup();
    buildSystemPopups();
    buildTextFields();
    frames(5);
    EXPECT_TRUE(testsupport::nothingLogged(log));
    // Each language has its own file name, so the second run does not overwrite the first.
    const std::string name =
        GetParam() == eng::LanguageType::KOREAN ? "toolkit_gallery_ko.png" : "toolkit_gallery.png";
    ASSERT_TRUE(view_->screenshot(std::string(BRICKMOOR_RESOURCES_DIR) + "/../" + name));

    // Pixel (x, y) in design units, y up; the view is one pixel per unit.
    auto at = [this](float x, float y) {
        // The view counts its rows from the top, so y is flipped: 0 becomes row 1333, the lowest.
        return view_->readPixel(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    };
    auto onScreen = [](eng::Node* node, eng::Vec2 local) { return node->convertToWorldSpace(local); };
    const eng::Size bar = bars_[2]->getContentSize();
    // The points sit well to either side of the middle, at 25 and 75 percent of the length, so the
    // half-full bar is tested away from its edge. The conversion goes through each node, so moving
    // a bar does not break the check.
    const eng::Vec2 emptyBar = onScreen(bars_[0], {bar.width * 0.25f, bar.height / 2});
    const eng::Vec2 halfLeft = onScreen(bars_[1], {bar.width * 0.25f, bar.height / 2});
    const eng::Vec2 halfRight = onScreen(bars_[1], {bar.width * 0.75f, bar.height / 2});
    const eng::Vec2 fullRight = onScreen(bars_[2], {bar.width * 0.9f, bar.height / 2});
    EXPECT_LT(at(emptyBar.x, emptyBar.y).r, 100);
    EXPECT_GT(at(halfLeft.x, halfLeft.y).r, 200);
    EXPECT_LT(at(halfRight.x, halfRight.y).r, 100);
    EXPECT_GT(at(fullRight.x, fullRight.y).r, 200);
    // 10 %: the wedge right of twelve o'clock is drawn, the one left of it is not.
    const eng::Size disc = radials_[0]->getContentSize();
    // Ten percent is a wedge of 36 degrees clockwise from the top. From the centre this point is
    // 0.05 across and 0.4 up, about 7 degrees to the right, so it is inside the wedge; its mirror
    // image lies 7 degrees to the left, outside it. Both are within the disc's radius of 0.5.
    const eng::Vec2 inWedge = onScreen(radials_[0], {disc.width * 0.55f, disc.height * 0.9f});
    const eng::Vec2 pastWedge = onScreen(radials_[0], {disc.width * 0.45f, disc.height * 0.9f});
    EXPECT_TRUE(rendertest::near(at(inWedge.x, inWedge.y), eng::Color4B(0, 173, 181, 255), 40));
    // The backdrop is one flat colour, so a tolerance of 10 is enough. The disc's own colour is
    // allowed 40.
    EXPECT_TRUE(rendertest::near(at(pastWedge.x, pastWedge.y), eng::Color4B(kBackdrop, 255), 10));
}

INSTANTIATE_TEST_SUITE_P(Languages, GalleryTest,
                         ::testing::Values(eng::LanguageType::ENGLISH, eng::LanguageType::KOREAN),
                         [](const auto& info) {
                             // Names the runs by language, so a failure reads as English or Korean
                             // and not as a bare number.
                             return std::string(info.param == eng::LanguageType::KOREAN ? "Korean"
                                                                                        : "English");
                         });

}  // namespace
