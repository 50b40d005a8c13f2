// Draws every inventory screen in its main states, in Korean and in English, into the build tree
// (screens_gallery/<state>_<language>.png) for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "engine/base/RefPtr.h"
#include "engine/view/HeadlessView.h"
#include "screens/InventoryScreensTestEnv.h"
#include "screens/MaterialPicks.h"
#include "screens/PopupInven.h"
#include "ui/CellItem.h"
#include "ui/KvButtonItem.h"
#include "ui/KvGridView.h"

namespace {

struct Language {
    eng::LanguageType type;
    const char* code;
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.code;
}

class ScreensGalleryTest : public InventoryScreensTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        language_ = GetParam().type;
        InventoryScreensTest::SetUp();
        view_.reset(eng::HeadlessView::create(750, 1334));
        ASSERT_TRUE(view_);
        folder_ = std::filesystem::path(BRICKMOOR_RESOURCES_DIR) / ".." / "screens_gallery";
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        eng::Director::getInstance()->setView(nullptr);
        InventoryScreensTest::TearDown();
    }
    // One drawn frame, written as <state>_<language>.png.
    void shoot(const std::string& state) {
        frames(30);
        eng::Director* director = eng::Director::getInstance();
        director->setView(view_.get());
        frames(1);
        const std::string path = (folder_ / (state + "_" + GetParam().code + ".png")).string();
        EXPECT_TRUE(view_->screenshot(path)) << path;
        director->setView(nullptr);
    }
    CellItem* shownCell(eng::Node* root, const std::function<bool(CellItem*)>& match) {
        return static_cast<CellItem*>(findShown(root, [&](eng::Node* node) {
            auto* cell = dynamic_cast<CellItem*>(node);
            return cell != nullptr && match(cell);
        }));
    }

    eng::RefPtr<eng::HeadlessView> view_;
    std::filesystem::path folder_;
};

TEST_P(ScreensGalleryTest, EveryScreenInItsMainStates) {
    user()->setGoods(GOODS_COIN, 500, false);
    user()->setGoods(GOODS_RUBY, 2000, false);
    user()->setGoods(GOODS_GOLD, 123456789, false);
    scene_->drawGoods();
    tapNamed("AMMO");
    shoot("inventory_wall");
    tapNamed("TabAmmo");
    tapNamed("StoragePlus");
    shoot("storage_confirm");
    confirm();
    PopupInven* inven = popup<PopupInven>("PopupInven");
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
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensGalleryTest,
                         ::testing::Values(Language{eng::LanguageType::KOREAN, "ko"},
                                           Language{eng::LanguageType::ENGLISH, "en"}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.code);
                         });

}  // namespace
