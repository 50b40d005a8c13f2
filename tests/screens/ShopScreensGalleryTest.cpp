// Draws the shop, mission, stage-mode, option and credits screens in their main states, in Korean and
// in English, into the build tree (screens_gallery/<state>_<language>.png) for people to look at.
#include <string>

#include "ScreenSceneFixture.h"
#include "ScreensGalleryFixture.h"
#include "app/ScriptRunner.h"
#include "screens/PopupMission.h"
#include "screens/PopupMode.h"
#include "screens/PopupOption.h"
#include "screens/PopupShop.h"
#include "screens/PopupSupport.h"
#include "screens/PopupTimeAway.h"
#include "ui/CellList.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"
#include "ui/TextButton.h"

namespace {

class ShopScreensGalleryTest : public ScreensGalleryFixture<ScreenSceneTest> {
protected:
    // Searches the cells the table holds at the moment and returns the row whose offer has this
    // index, or null when none does. Each cell keeps its CellList under tag 1; cells without one,
    // or whose row has no offer yet, are passed over.
    static CellList* shopRow(PopupShop* shop, int offerIndex) {
        for (eng::Node* cell : shop->getTableView()->getContainer()->getChildren()) {
            auto* row = dynamic_cast<CellList*>(cell->getChildByTag(1));
            if (row && row->getInfoShop() && row->getInfoShop()->getIndex() == offerIndex) return row;
        }
        return nullptr;
    }
};

// One long walk through a single scene. The order matters, since each shot builds on the goods,
// stage and settings left by the steps before it, and popups are closed before the next screen
// opens.
TEST_P(ShopScreensGalleryTest, EveryScreenInItsMainStates) {
    user()->setGoods(GOODS_GOLD, 123456, false);
    user()->setGoods(GOODS_RUBY, 20, false);
    scene_->drawGoods();
    // Lets the load time of an ad pass, with a margin of 0.1 seconds, before the shop is opened
    // and a video offer tapped.
    advance(kAdLoadSeconds + 0.1f);

    tap(scene_->getTopButton("SHOP"));
    auto* shop = popup<PopupShop>("PopupShop");
    shoot("shop");
    tap(shopRow(shop, 1)->getPriceButton());
    advance(1);
    shoot("shop_video");
    advance(kAdVideoSeconds);
    // The reward is shot once the loading popup has gone; if it stays, the test stops here.
    ASSERT_TRUE(pumpUntil([] { return !PopupMgr::Instance()->isLoadingPopup(); }));
    advance(0.5f);
    shoot("shop_reward");
    popup<PopupBase>("PopupReward")->hidePopup();
    tap(shopRow(shop, 6)->getPriceButton());
    shoot("shop_cool_down_and_refusal");
    tap(shopRow(shop, 4)->getPriceButton());
    advance(0.5f);
    shoot("shop_confirm");
    tap(ScriptRunner::findTappableNode("Yes"));
    popup<PopupBase>("PopupReward")->hidePopup();
    advance(1.5f);  // the row's refresh
    shoot("shop_confirm_cool_down");
    shop->hidePopup();
    // The failing answer has to be in place before the refresh asks for the time. The shop was
    // closed above and is opened again below, so its rows are built without a server time.
    answerTime(503, "");
    refreshServerTime();
    advance(3);  // the toasts fade
    tap(scene_->getTopButton("SHOP"));
    shoot("shop_no_server_time");
    shop->hidePopup();

    user()->setMissionCount(MISSION_KILL_NORMAL, 30);
    user()->setMissionCount(MISSION_GOLD, 1e6);
    tap(scene_->getTopButton("MISSION"));
    shoot("missions");
    popup<PopupMission>("PopupMission")->hidePopup();

    user()->setStageLevel(60);
    tap(scene_->getStageButton());
    tap(popup<PopupMode>("PopupMode")->getModeButton(0));
    advance(0.5f);
    shoot("stage_mode");
    popup<PopupMode>("PopupMode")->hidePopup();

    tap(scene_->getTopButton("OPTION"));
    auto* options = popup<PopupOption>("PopupOption");
    tap(options->getSoundButton());
    shoot("options_sound_off");
    // The other language, at once, on the settings and on the HUD behind them.
    const bool korean = GetParam().type == eng::LanguageType::KOREAN;
    // The button steps through the language settings. A Korean run needs a second tap to reach the
    // other language, an English run needs one. The popup is looked up again after the taps
    // instead of using the earlier pointer.
    tap(options->getOptionButton("Language"));
    if (korean) tap(popup<PopupOption>("PopupOption")->getOptionButton("Language"));
    options = popup<PopupOption>("PopupOption");
    advance(0.5f);
    shoot("options_other_language");
    // Steps on until the setting is back at System, so that the later shots are again in the
    // language this run is named for.
    while (user()->options.language != TextLanguage::System)
        tap(popup<PopupOption>("PopupOption")->getOptionButton("Language"));
    options = popup<PopupOption>("PopupOption");
    tap(options->getSupportButton());
    shoot("support");
    scene_->hidePopup(true);

    user()->stats.reach(3, 1000);
    user()->stats.kills = {12345, 987654321, 42};
    user()->stats.goldEarned = 1.5e12;
    user()->stats.draws = 250;
    user()->stats.defeats = 17;
    user()->stats.playSeconds = 123456;
    tap(scene_->getTopButton("OPTION"));
    tap(popup<PopupOption>("PopupOption")->getStatisticsButton());
    advance(0.5f);
    shoot("statistics");
    scene_->hidePopup(true);

    // Built directly with the longest absence and a large amount, so no time away has to be
    // simulated.
    scene_->addPopup(PopupTimeAway::create(TimeAway::kLongestSeconds, 1234567890), true);
    advance(0.5f);
    shoot("time_away");
    scene_->hidePopup(true);

    // Makes the current grade the highest one and the level the top one, so that the redrawn stage
    // has nothing above it.
    user()->setStageGradeMax(user()->getStageGrade());
    user()->setStageLevel(GameScene::kTopStageLevel);
    scene_->drawStage();
    advance(0.5f);
    shoot("stage_clear");

    user()->setSelectSlot(5);
    scene_->showSelectPopup(5);
    tap(scene_->getSelectView()->getSwitchButton());
    advance(0.5f);
    shoot("drawer_empty");
    scene_->hideSelectPopup();
    advance(0.5f);

    // A single huge hit is enough to bring on the defeat. It comes last, so no other shot depends
    // on the state of the battle after it.
    scene_->hitWall(1e15, {375, GameScene::kWallTop});
    advance(0.5f);
    shoot("first_defeat");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopScreensGalleryTest, kGalleryLanguages, GalleryTestName);

}  // namespace
