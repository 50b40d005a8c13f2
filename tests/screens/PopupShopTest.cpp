// The shop through injected taps on the headless game, against a test-owned time server: rewarded
// videos watched, skipped, never closed or interrupted by the background; time answers that fail;
// cool-downs; the confirmation offer; goods-priced offers and the balance.
#include "screens/PopupShop.h"

#include <rapidjson/document.h>

#include "ScreenSceneFixture.h"
#include "app/AppDelegate.h"
#include "app/ScriptRunner.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/services/UserDefault.h"
#include "profile/KvEncrypt.h"
#include "screens/PopupReward.h"
#include "screens/RewardedAdFlow.h"
#include "screens/ShopPurchase.h"
#include "ui/CellItem.h"
#include "ui/CellList.h"
#include "ui/PriceButton.h"
#include "ui/SelectView.h"

namespace {

// Offers 1 to 4 use their own index as their slot in adTimer and adRemain, so kCoinAdOffer is
// checked through adTimer[1] and adRemain[1]. Offer 5, priced in goods, has no slot.
constexpr int kCoinAdOffer = 1;      // 30 coins, 30 min
constexpr int kGoldAdOffer = 2;      // 3000 gold, 30 min
constexpr int kConfirmOffer = 4;     // 20 rubies, 6 h
constexpr int kGoldPricedOffer = 5;  // 10 coins for 5000 gold
constexpr int kRubyPricedOffer = 6;  // 60 coins for 25 rubies

}  // namespace

// Drives the shop as a player would, then compares the profile, the stored progress, the toasts
// and the number of time requests. SetUp has already waited for the first time answer, so a test
// begins at server time 5000 with one request counted: timeRequests() == 1 means the shop asked
// for nothing. The weapon slots are empty, so kills cannot change the balances.
class PopupShopTest : public ScreenSceneTest {
protected:
    PopupShop* openShop() {
        tap(scene_->getTopButton("SHOP"));
        PopupShop* shop = popup<PopupShop>("PopupShop");
        EXPECT_TRUE(shop && shop->isVisible());
        return shop;
    }
    // The row of the offer, scrolled into view.
    static CellList* row(PopupShop* shop, int offerIndex) {
        // The table is looked at from both ends, because a row out of view may have no cell at
        // that moment. minContainerOffset is the top of the list and is tried first. The table is
        // left at the offset where the row was found, so calling this also moves the list.
        eng::TableView* table = shop->getTableView();
        for (const eng::Vec2& offset : {table->minContainerOffset(), table->maxContainerOffset()}) {
            table->setContentOffset(offset);
            for (eng::Node* cell : table->getContainer()->getChildren()) {
                // A cell without a CellList under tag 1, or one that holds no offer, is passed
                // over before its index is read.
                auto* found = dynamic_cast<CellList*>(cell->getChildByTag(1));
                if (found && found->getInfoShop() && found->getInfoShop()->getIndex() == offerIndex)
                    return found;
            }
        }
        ADD_FAILURE() << "no row for offer " << offerIndex;
        return nullptr;
    }
    // Looks the row up afresh and sends a real touch to its button. A popup lying above would take
    // that touch, so tests hide the reward popup before they buy again, or call onClick_Cell to go
    // straight to the shop.
    void buy(PopupShop* shop, int offerIndex) { tap(row(shop, offerIndex)->getPriceButton()); }
    // Loads take 1 s in this fixture; the extra 0.1 s puts the clock clearly past the end of the
    // load.
    static void letAdsLoad() { advance(kAdLoadSeconds + 0.1f); }
    static bool loading() { return PopupMgr::Instance()->isLoadingPopup(); }
    // Plays the video out and waits until the shop is done with it.
    void watchToTheEnd() {
        // 5.3 s runs past the 5 s video. The time request that follows goes over a real loopback
        // connection, so advancing the game clock is not enough and pumpUntil has to wait for the
        // answer. A failed ASSERT leaves just this helper, and the caller goes on to its own
        // checks.
        advance(kAdVideoSeconds + 0.3f);
        ASSERT_TRUE(pumpUntil([] { return !loading(); }));
    }
    static void confirmDialog() {
        // The dialog has to be open already: the button is reached through the tags of its
        // parents, which must match the layout PopupMgr builds.
        eng::Node* box = PopupMgr::Instance()->getDefaultLayer()->getChildByTag(100);
        tap(box->getChildByTag(1003)->getChildByTag(PopupMgr::kDefaultConfirmTag));
    }
    static std::string lang(const char* key) { return Language::Lang(key); }
    // The offer whose video's reward the stored progress document promises; 0 for none.
    static int storedPromise() {
        // Reads the saved document rather than the profile in memory, so a match proves that the
        // promise was really written. A missing document or member gives -1, which equals neither
        // an offer nor the 0 for no promise.
        const std::string stored = eng::UserDefault::getInstance()->getStringForKey(UserInfo::kProgressKey);
        rapidjson::Document progress;
        progress.Parse(KvEncrypt::AesDecrypt(stored.c_str()).c_str());
        EXPECT_TRUE(progress.IsObject() && progress.HasMember("adPromise"));
        return progress.IsObject() && progress.HasMember("adPromise")
                   ? progress["adPromise"]["offer"].GetInt()
                   : -1;
    }
};

TEST_F(PopupShopTest, AWatchedVideoPaysOnceAndStartsTheCoolDownFromTheRefreshedServerTime) {
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    const double freeOffers = user()->getMissionCount(MISSION_FREE_SHOP);
    // 7000 differs from the 5000 received at the start, so the cool-down's end shows which time
    // was used: 8800 from the refreshed answer, 6800 from the old one.
    answerTime(200, "7000");

    buy(shop, kCoinAdOffer);
    EXPECT_TRUE(loading());
    EXPECT_TRUE(user()->getAdsView());
    EXPECT_EQ(storedPromise(), kCoinAdOffer) << "stored before the video shows";
    watchToTheEnd();
    EXPECT_EQ(storedPromise(), 0) << "cleared in the save that paid";

    EXPECT_FALSE(user()->getAdsView());
    // The first of the two requests was made when the scene started.
    EXPECT_EQ(timeRequests(), 2) << "one refresh after the video";
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
    EXPECT_EQ(user()->getMissionCount(MISSION_FREE_SHOP), freeOffers + 1);
    // adTimer holds the server time at which the cool-down ends, 7000 + 1800 = 8800, while
    // adRemain holds the seconds still to run.
    EXPECT_EQ(user()->adTimer[1], 7000u + 1800u);
    EXPECT_EQ(user()->adRemain[1], 1800);
    auto* reward = popup<PopupReward>("PopupReward");
    ASSERT_EQ(reward->getList().size(), 1u);
    EXPECT_EQ(reward->getList()[0].count, 30);
    EXPECT_TRUE(reward->isVisible());
    // The reward popup has to go before the list below it is used again.
    reward->hidePopup();

    // The row shows the cool-down at once and refuses it; a later time answer pays nothing more.
    CellList* cooling = row(shop, kCoinAdOffer);
    EXPECT_FALSE(cooling->getPriceButton()->isEnabled());
    EXPECT_EQ(cooling->getPriceButton()->getLabel()->getString(), "00:30:00");
    // Calls the handler directly because the button is disabled: the shop itself must refuse the
    // offer, not just its button.
    shop->onClick_Cell(cooling);
    EXPECT_EQ(toastText(), lang("shop_cool_down"));
    EXPECT_FALSE(platform::AdsPackage::instance().isShowing()) << "no video for an offer that cools down";
    // The purchase has ended, so its flow must not take this further time answer for the one it
    // was waiting for and pay again.
    EXPECT_TRUE(refreshServerTime());
    advance(1);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
}

TEST_F(PopupShopTest, ASkippedVideoPaysNothingAndAsksNoTime) {
    PopupShop* shop = openShop();
    letAdsLoad();
    // A UnityAds video counts as earned once it starts; an AdMob one only when the package rewards it.
    KvAds::Instance()->setLoaded(KvAds::UnityAds, false);
    const double gold = user()->getGoods(GOODS_GOLD);
    buy(shop, kGoldAdOffer);
    ASSERT_TRUE(platform::AdsPackage::instance().isShowing());
    EXPECT_EQ(storedPromise(), kGoldAdOffer);
    // One second into a five second video, so it is still running when it is skipped.
    advance(1);

    // The package's skip button lies above the loading popup and takes the tap.
    eng::Node* overlay = scene_->getChildByName("AdsVideoOverlay");
    ASSERT_NE(overlay, nullptr);
    eng::Node* skip = nullptr;
    // The skip button is found by its type; if several children are a LayerColor, the last one is
    // kept.
    for (eng::Node* child : overlay->getChildren())
        if (dynamic_cast<eng::LayerColor*>(child)) skip = child;
    ASSERT_NE(skip, nullptr);
    tap(skip);
    advance(0.5f);

    EXPECT_FALSE(platform::AdsPackage::instance().isShowing());
    EXPECT_FALSE(loading());
    EXPECT_FALSE(user()->getAdsView());
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), gold);
    EXPECT_EQ(user()->adTimer[2], 0u);
    // This is the request from the start of the scene: a video that earned nothing has no
    // cool-down to date, so no refresh is needed.
    EXPECT_EQ(timeRequests(), 1);
    EXPECT_EQ(toastText(), lang("shop_ad_skipped")) << "it says why";
    EXPECT_EQ(storedPromise(), 0) << "forfeited";
}

TEST_F(PopupShopTest, AFailedTimeAnswerAfterTheVideoPaysNothingSetsNoCoolDownAndSaysWhy) {
    // Four ways for the answer to fail: an error status, an empty body, a body that is no number,
    // and no answer at all. The first carries a usable "7000", so it must be rejected for its
    // status alone.
    const struct {
        int status;
        const char* body;
        bool hang;
    } cases[] = {
        {500, "7000", false}, {200, "", false}, {200, "<html>portal</html>", false}, {200, "", true}};
    PopupShop* shop = openShop();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.status) + (c.hang ? " hanging" : ""));
        // The previous round left the shop without a server time and its list hidden. A good
        // answer and a redraw bring the rows back, otherwise there would be no offer to tap.
        answerTime(200, kFirstServerTime);
        ASSERT_TRUE(refreshServerTime());
        shop->drawUI();
        letAdsLoad();
        const double coins = user()->getGoods(GOODS_COIN);
        // Set after the good refresh and just before the purchase, so the failure meets the
        // request that follows the video.
        answerTime(c.status, c.body, c.hang);
        buy(shop, kCoinAdOffer);
        watchToTheEnd();

        EXPECT_EQ(user()->getGoods(GOODS_COIN), coins);
        EXPECT_EQ(user()->adTimer[1], 0u);
        EXPECT_EQ(storedPromise(), 0) << "a video that earned nothing promises nothing";
        EXPECT_FALSE(user()->getAdsView());
        EXPECT_EQ(toastText(), lang("shop_ad_fail"));
        EXPECT_TRUE(shop->getNoticeLabel()->isVisible()) << "offers unavailable until the time comes back";
        EXPECT_FALSE(shop->getTableView()->isVisible());
    }
}

TEST_F(PopupShopTest, WithoutTheServerTimeTheListGivesWayToTheNotice) {
    // The time is lost before the shop opens, so the notice has to come from opening it and not
    // from a later redraw.
    answerTime(503, "");
    EXPECT_FALSE(refreshServerTime());
    PopupShop* shop = openShop();
    EXPECT_TRUE(shop->getNoticeLabel()->isVisible());
    EXPECT_EQ(shop->getNoticeLabel()->getString(), lang("shop_ad_internet"));
    EXPECT_FALSE(shop->getTableView()->isVisible());
    EXPECT_FALSE(scene_->isAd());
    // Nothing free can be judged without it, whatever reaches the shop.
    EXPECT_EQ(std::string(ShopPurchase::Check(*GameMgr::GetShopInfo(kConfirmOffer)).refusal()),
              "shop_ad_internet");
}

TEST_F(PopupShopTest, TheConfirmationOfferHonoursItsCoolDownAndCountsOnce) {
    PopupShop* shop = openShop();
    const double rubies = user()->getGoods(GOODS_RUBY);
    const double freeOffers = user()->getMissionCount(MISSION_FREE_SHOP);

    buy(shop, kConfirmOffer);
    ASSERT_TRUE(PopupMgr::Instance()->isDefaultPopup());
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies) << "nothing before the confirmation";
    confirmDialog();
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies + 20);
    // The cool-down is six hours: 5000 + 21600 = 26600.
    EXPECT_EQ(user()->adTimer[4], 5000u + 21600u);
    EXPECT_EQ(user()->adRemain[4], 21600);
    EXPECT_EQ(user()->getMissionCount(MISSION_FREE_SHOP), freeOffers + 1);
    popup<PopupReward>("PopupReward")->hidePopup();

    // Tapped again during the cool-down, which the row shows: no dialog, nothing granted or counted.
    EXPECT_EQ(row(shop, kConfirmOffer)->getPriceButton()->getLabel()->getString(), "06:00:00");
    buy(shop, kConfirmOffer);
    EXPECT_FALSE(PopupMgr::Instance()->isDefaultPopup());
    EXPECT_EQ(toastText(), lang("shop_cool_down"));
    // A dialog left open from before the claim cannot claim twice either.
    shop->onClick_Cell(row(shop, kConfirmOffer));
    // Confirms as a stale dialog would. The cool-down has to be checked again here, since a check
    // made when the row was tapped may be out of date by the time of the confirmation.
    shop->purchaseEnded();
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies + 20);
    EXPECT_EQ(user()->getMissionCount(MISSION_FREE_SHOP), freeOffers + 1);

    // Once the cool-down is over it can be taken again.
    user()->adTimer[4] = user()->getServerTime();
    // Changing adTimer alone would not free the offer, because the purchase check goes by
    // adRemain. This call works the remaining seconds out again, and a timer equal to the current
    // time leaves 0.
    scene_->settingAdsTime(user()->getServerTime());
    buy(shop, kConfirmOffer);
    confirmDialog();
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies + 40);
}

TEST_F(PopupShopTest, ScriptedTapsReachARowAndTheDialogByName) {
    openShop();
    const double rubies = user()->getGoods(GOODS_RUBY);
    // The node is looked up by name but tapped at its centre through the normal touch path, so it
    // must really be reachable on the screen.
    const auto tapNamed = [](const std::string& name) {
        const eng::Node* node = ScriptRunner::findTappableNode(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    };
    tapNamed("ShopRow" + std::to_string(kConfirmOffer));
    // Declining must grant nothing and start no cool-down, or the second tap on the row below
    // would be refused.
    tapNamed("No");
    EXPECT_FALSE(PopupMgr::Instance()->isDefaultPopup());
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies);
    tapNamed("ShopRow" + std::to_string(kConfirmOffer));
    tapNamed("Yes");
    EXPECT_EQ(user()->getGoods(GOODS_RUBY), rubies + 20);
}

TEST_F(PopupShopTest, GoodsOffersCompareTheBalanceFirstAndTakeNothingWhenShort) {
    const struct {
        int offer;
        int goods;
        double price;
        const char* refusal;
    } cases[] = {{kGoldPricedOffer, GOODS_GOLD, 5000, "pool_gold"},
                 {kRubyPricedOffer, GOODS_RUBY, 25, "pool_ruby"}};
    PopupShop* shop = openShop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        const double coins = user()->getGoods(GOODS_COIN);
        const double freeOffers = user()->getMissionCount(MISSION_FREE_SHOP);
        // One short of the price, for example 4999 gold for 5000, is the highest balance that must
        // still be refused, and the refusal must leave it untouched.
        user()->setGoods(c.goods, c.price - 1, false);
        buy(shop, c.offer);
        EXPECT_EQ(toastText(), lang(c.refusal));
        EXPECT_EQ(user()->getGoods(c.goods), c.price - 1);
        EXPECT_EQ(user()->getGoods(GOODS_COIN), coins);

        // A balance equal to the price is enough and ends at exactly 0.
        user()->setGoods(c.goods, c.price, false);
        buy(shop, c.offer);
        EXPECT_EQ(user()->getGoods(c.goods), 0);
        EXPECT_GT(user()->getGoods(GOODS_COIN), coins);
        EXPECT_EQ(user()->getMissionCount(MISSION_FREE_SHOP), freeOffers) << "only free offers count";
        popup<PopupReward>("PopupReward")->hidePopup();
    }
}

TEST_F(PopupShopTest, NoVideoReadyOrNoneStartedLeavesTheScreenFree) {
    PopupShop* shop = openShop();
    // Tapped without letAdsLoad, so no network has a video yet.
    buy(shop, kCoinAdOffer);
    EXPECT_EQ(toastText(), lang("shop_ad_ready"));
    EXPECT_FALSE(loading());

    // The wrapper believes a network ready, but the package has no video to start.
    KvAds::Instance()->setLoaded(KvAds::UnityAds, true);
    // Here the purchase gets as far as trying to start a video, so the failure must also undo the
    // loading popup and the ads flag and return the flow to Idle, ready for another attempt.
    buy(shop, kCoinAdOffer);
    EXPECT_EQ(toastText(), lang("shop_ad_ready"));
    EXPECT_FALSE(loading());
    EXPECT_FALSE(user()->getAdsView());
    EXPECT_EQ(shop->getAdFlow().getPhase(), RewardedAdFlow::Phase::Idle);
}

TEST_F(PopupShopTest, AVideoThatNeverClosesFreesTheScreenAndALateCloseStillPaysOnce) {
    // A video this long cannot end by itself during the test, which leaves the flow's own timeout
    // to free the screen.
    platform::AdsPackage::instance().setTimings(kAdLoadSeconds, 100000);
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    buy(shop, kCoinAdOffer);
    ASSERT_TRUE(loading());
    advance(RewardedAdFlow::kCloseTimeout + 1, 0.25f);
    EXPECT_FALSE(loading());
    EXPECT_FALSE(user()->getAdsView());

    // The package reports the reward and the close after all, twice over.
    for (int i = 0; i < 2; ++i) {
        platform::AdsPackage::instance().fireRewardAction(KvAds::GetNetworkName(KvAds::AdMob), "rewarded", 1,
                                                          true);
        platform::AdsPackage::instance().fireAdAction(KvAds::GetNetworkName(KvAds::AdMob), "rewarded", 8);
    }
    // The loading popup is already gone, so pumpUntil alone would return at once. The short
    // advance first lets the shop notice the close and begin its time request; the one after the
    // wait gives a second payment the chance to show.
    advance(0.2f);
    ASSERT_TRUE(pumpUntil([] { return !loading(); }));
    advance(0.2f);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
    // One request from the start and one for the late close; the repeated report must not cause a
    // third.
    EXPECT_EQ(timeRequests(), 2);
}

TEST_F(PopupShopTest, AVideoWatchedWhileTheServerClockLagsTheLocalCountPaysOnceAndRestartsItsCoolDown) {
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    buy(shop, kCoinAdOffer);
    watchToTheEnd();
    ASSERT_EQ(user()->adTimer[1], 5000u + 1800u);
    popup<PopupReward>("PopupReward")->hidePopup();

    // The local count runs the cool-down out while the server's clock stands still: it answers the
    // same time again after the next video.
    advance(1800, 1.0f);
    // adTimer[1] still reads 6800 and the server will answer 5000 again, so comparing those two
    // would find 1800 s left and refuse a video already watched. The local count at 0 is what
    // makes the offer available.
    ASSERT_EQ(user()->adRemain[1], 0);
    buy(shop, kCoinAdOffer);
    ASSERT_TRUE(platform::AdsPackage::instance().isShowing());
    watchToTheEnd();

    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 60);
    EXPECT_EQ(user()->adTimer[1], 5000u + 1800u) << "restarted from the refreshed time";
    EXPECT_EQ(user()->adRemain[1], 1800);
    // One request at the start and one after each of the two videos.
    EXPECT_EQ(timeRequests(), 3);
    EXPECT_TRUE(refreshServerTime());
    advance(1);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 60);
}

// The first round buys something else while the video is still open; the second also closes and
// reopens the shop. The late close must pay by the offer the video was started for, not by the
// last row tapped or the state of the popup.
TEST_F(PopupShopTest, ALateCloseGrantsTheOfferWhoseVideoWasWatchedWhateverTheShopShowsSince) {
    const struct {
        int adOffer;
        int goods;
        double reward;
        bool reopen;
    } cases[] = {{kCoinAdOffer, GOODS_COIN, 30, false}, {kGoldAdOffer, GOODS_GOLD, 3000, true}};
    platform::AdsPackage::instance().setTimings(kAdLoadSeconds, 100000);
    PopupShop* shop = openShop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reopen ? "shop reopened" : "shop left open");
        letAdsLoad();
        buy(shop, c.adOffer);
        ASSERT_TRUE(platform::AdsPackage::instance().isShowing());
        advance(RewardedAdFlow::kCloseTimeout + 1, 0.25f);
        ASSERT_FALSE(loading());

        // With the screen given back a coin chest is bought for rubies.
        user()->setGoods(GOODS_RUBY, 50, false);
        shop->onClick_Cell(row(shop, kRubyPricedOffer));
        // The 25 rubies left would pay for a second chest, so if the late close wrongly repeated
        // the last purchase, the balance would fall to 0 and show it.
        ASSERT_EQ(user()->getGoods(GOODS_RUBY), 25);
        popup<PopupReward>("PopupReward")->hidePopup();
        if (c.reopen) {
            shop->hidePopup();
            shop->showPopup();
        }
        // Read after the chest was bought, so that its 60 coins are not mistaken for the video's
        // reward.
        const double before = user()->getGoods(c.goods);
        const double coins = user()->getGoods(GOODS_COIN);

        // The video closes at last, rewarded.
        platform::AdsPackage::instance().fireRewardAction(KvAds::GetNetworkName(KvAds::AdMob), "rewarded", 1,
                                                          true);
        // skip() closes the video, but the reward has been reported just before, so this close
        // counts as earned, unlike that of a video skipped without a reward.
        platform::AdsPackage::instance().skip();
        advance(0.2f);
        ASSERT_TRUE(pumpUntil([] { return !loading(); }));
        advance(0.2f);

        EXPECT_EQ(user()->getGoods(GOODS_RUBY), 25) << "the chest is not bought again";
        // For the coin offer the coins do change, by the reward itself, which the next check
        // covers.
        if (c.goods != GOODS_COIN) {
            EXPECT_EQ(user()->getGoods(GOODS_COIN), coins);
        }
        EXPECT_EQ(user()->getGoods(c.goods), before + c.reward);
        EXPECT_EQ(user()->adTimer[c.adOffer], 5000u + 1800u) << "from the time refreshed after the close";
        auto* reward = popup<PopupReward>("PopupReward");
        ASSERT_EQ(reward->getList().size(), 1u);
        EXPECT_EQ(reward->getList()[0].index, c.goods);
        reward->hidePopup();
    }
}

TEST_F(PopupShopTest, AVideoRefusedWhileAnEarlierOneStillShowsLeavesTheEarlierOneItsReward) {
    platform::AdsPackage::instance().setTimings(kAdLoadSeconds, 100000);
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    const double gold = user()->getGoods(GOODS_GOLD);
    buy(shop, kCoinAdOffer);
    advance(RewardedAdFlow::kCloseTimeout + 1, 0.25f);
    ASSERT_FALSE(loading());

    // The other network has a video ready, but the package plays one at a time.
    ASSERT_TRUE(KvAds::Instance()->isLoaded());
    shop->onClick_Cell(row(shop, kGoldAdOffer));
    EXPECT_EQ(toastText(), lang("shop_ad_ready"));
    EXPECT_FALSE(loading());
    EXPECT_FALSE(user()->getAdsView());
    // The progress holds one promise at a time, and it is stored before a video shows. The gold
    // offer's attempt therefore has to put the coin offer's promise back when its video fails to
    // start.
    EXPECT_EQ(storedPromise(), kCoinAdOffer) << "the refused video's promise gave way to the earlier one";

    platform::AdsPackage::instance().fireRewardAction(KvAds::GetNetworkName(KvAds::AdMob), "rewarded", 1,
                                                      true);
    platform::AdsPackage::instance().skip();
    advance(0.2f);
    ASSERT_TRUE(pumpUntil([] { return !loading(); }));
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), gold);
    EXPECT_EQ(user()->adTimer[kGoldAdOffer], 0u);
}

TEST_F(PopupShopTest, APurchaseLeavesTheListWhereItWasScrolledAndReopeningStartsAtTheTop) {
    PopupShop* shop = openShop();
    const int kLastOffer = 9;
    user()->setGoods(GOODS_RUBY, 90, false);
    CellList* last = row(shop, kLastOffer);
    eng::TableView* table = shop->getTableView();
    // Taken after row() has scrolled the list, so this is the position the purchase must keep.
    const eng::Vec2 scrolled = table->getContentOffset();
    // If the last row were already visible at the top, an unwanted jump to the top could not be
    // told from staying in place.
    ASSERT_NE(scrolled.y, table->minContainerOffset().y) << "the last row lies below the top of the list";

    tap(last->getPriceButton());
    ASSERT_EQ(user()->getGoods(GOODS_RUBY), 0);
    popup<PopupReward>("PopupReward")->hidePopup();
    EXPECT_EQ(table->getContentOffset().y, scrolled.y);

    shop->hidePopup();
    openShop();
    // The table pointer is still good here because closing the shop hides the popup and keeps its
    // nodes.
    EXPECT_EQ(table->getContentOffset().y, table->minContainerOffset().y);
}

TEST_F(PopupShopTest, ACoolDownRefusesWithOneSecondLeftAndAllowsAtZero) {
    for (int offer = 1; offer <= UserInfo::kTimerCount; ++offer) {
        SCOPED_TRACE(offer);
        const InfoShop& shopOffer = *GameMgr::GetShopInfo(offer);
        // Sets the remaining seconds directly, without touching adTimer: the check goes by this
        // count, and 1 is the smallest value that still refuses.
        user()->adRemain[offer] = 1;
        EXPECT_EQ(std::string(ShopPurchase::Check(shopOffer).refusal()), "shop_cool_down");
        user()->adRemain[offer] = 0;
        EXPECT_TRUE(ShopPurchase::Check(shopOffer).isDone());
    }
}

TEST_F(PopupShopTest, TheBackgroundDuringAVideoSendsNoTimeRequestAndTheForegroundFreesTheScreen) {
    AppDelegate app;
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    buy(shop, kCoinAdOffer);
    ASSERT_TRUE(loading());

    // The video's own screen sends the game away and back.
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    frames(2, 0);
    // The one request counted is from the start of the scene. The video is still to be closed, and
    // that close makes its own request.
    EXPECT_EQ(timeRequests(), 1) << "no request for the return from the video";
    EXPECT_FALSE(loading());
    EXPECT_FALSE(user()->getAdsView());

    // Its close comes afterwards and is still honoured, once.
    watchToTheEnd();
    EXPECT_EQ(timeRequests(), 2);
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
}

// Needs no scene, as both rules depend on the index alone. The cases include the neighbours of the
// range, 0 and 5, and a far larger index, which all give slot 0 and no cool-down; 1800 s is 30
// minutes and 21600 s is 6 hours.
TEST(ShopPurchaseRules, OfferIndexesOneToFourHaveTheirSlotsCoolDown) {
    const struct {
        int index;
        int slot;
        unsigned int seconds;
    } cases[] = {{0, 0, 0},     {1, 1, 1800}, {2, 2, 1800}, {3, 3, 21600},
                 {4, 4, 21600}, {5, 0, 0},    {1001, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShopPurchase::CoolDownSlot(c.index), c.slot) << c.index;
        EXPECT_EQ(ShopPurchase::CoolDownSeconds(c.index), c.seconds) << c.index;
    }
}

TEST_F(PopupShopTest, ATimeAnswerThatNeverComesEndsThePurchaseWithoutPaying) {
    // The long second timeout keeps the HTTP client from giving up on the hanging answer first, so
    // it is the flow's own kTimeTimeout that must end the purchase.
    eng::HttpClient::getInstance()->setTimeouts(1.0, 600.0);
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    answerTime(200, "", true);
    buy(shop, kCoinAdOffer);
    // watchToTheEnd does not fit here, as it waits for the loading popup to go, and this test has
    // to see it still up.
    advance(kAdVideoSeconds + 0.3f);
    ASSERT_TRUE(loading()) << "waiting for the time";
    advance(RewardedAdFlow::kTimeTimeout + 1, 0.25f);
    EXPECT_FALSE(loading());
    EXPECT_EQ(toastText(), lang("shop_ad_fail"));
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins);
    EXPECT_EQ(user()->adTimer[1], 0u);
    EXPECT_EQ(shop->getAdFlow().getPhase(), RewardedAdFlow::Phase::Idle);
}

TEST_F(PopupShopTest, ItemOffersGiveOneNewRareItemAtLevelOneInTheSortedList) {
    const int kWeaponAdOffer = 3;
    const int kPartRubyOffer = 8;
    // Exactly the price of the part offer, which is why the balance is checked to be 0 after it.
    user()->setGoods(GOODS_RUBY, 80, false);
    for (const int offer : {kWeaponAdOffer, kPartRubyOffer}) {
        SCOPED_TRACE(offer);
        const std::size_t weapons = user()->getAmmoVector().size();
        const std::size_t parts = user()->getPartVector().size();
        // Completes the purchase directly, without a video, a dialog or a tap, so the reward can
        // be checked on its own.
        const ShopPurchase::Result result = ShopPurchase::Complete(*GameMgr::GetShopInfo(offer));
        ASSERT_TRUE(result.outcome.isDone());
        EXPECT_EQ(result.reward.count, 1);
        EXPECT_GE(result.reward.index, 4) << "a rare kind, as the single ruby draw gives";
        EXPECT_LE(result.reward.index, 10);
        if (offer == kWeaponAdOffer) {
            EXPECT_EQ(result.reward.kind, RESOURCES_AMMO);
            ASSERT_EQ(user()->getAmmoVector().size(), weapons + 1);
            EXPECT_EQ(user()->adTimer[3], 5000u + 21600u);
        } else {
            EXPECT_EQ(result.reward.kind, RESOURCES_PART);
            ASSERT_EQ(user()->getPartVector().size(), parts + 1);
            EXPECT_EQ(user()->getGoods(GOODS_RUBY), 0);
        }
    }
    // The new weapon is picked out by its kind, 4 or above, and not by its position, since it need
    // not stand last in the list.
    for (const InfoAmmo* weapon : user()->getAmmoVector())
        if (weapon->getIndex() >= 4) {
            EXPECT_EQ(weapon->getLevel(), 1);
            EXPECT_EQ(weapon->getGrade(), 1);
        }
}

TEST_F(PopupShopTest, AnItemBoughtWhileTheDrawerIsOpenIsListedThere) {
    const int kPartRubyOffer = 8;
    const int kWeaponRubyOffer = 9;
    SelectView* drawer = scene_->getSelectView();
    // Tapping the first weapon slot opens the drawer on its weapon list, so the weapon offer comes
    // first in the loop and the drawer is switched to parts for the second.
    tap(scene_->getAmmoNode(1)->getCell()->getButton());
    advance(0.2f);
    ASSERT_EQ(user()->getSelectSlot(), 1);
    for (const int offer : {kWeaponRubyOffer, kPartRubyOffer}) {
        SCOPED_TRACE(offer);
        if (offer == kPartRubyOffer) tap(drawer->getSwitchButton());
        ASSERT_EQ(drawer->isPartList(), offer == kPartRubyOffer);
        // Counts whichever list the drawer shows at the moment of the call, so the same lambda
        // gives the number before and after the purchase.
        const auto listed = [&] {
            return drawer->isPartList() ? drawer->getPartList().size() : drawer->getAmmoList().size();
        };
        const std::size_t before = listed();
        user()->setGoods(GOODS_RUBY, 90, false);
        buy(openShop(), offer);
        ASSERT_TRUE(popup<PopupReward>("PopupReward")->isVisible());
        EXPECT_EQ(listed(), before + 1);
        // Closes the popups so that the next round's tap on the switch button reaches the drawer.
        scene_->hidePopup(true);
        EXPECT_EQ(user()->getSelectSlot(), 1) << "the drawer stayed open";
    }
}

TEST_F(PopupShopTest, AVideoWhoseCloseNeverCameIsPaidOnceAtTheNextStartWithItsCoolDownFromItsStart) {
    PopupShop* shop = openShop();
    letAdsLoad();
    const double coins = user()->getGoods(GOODS_COIN);
    const double freeOffers = user()->getMissionCount(MISSION_FREE_SHOP);
    // Taken before the purchase, because the cool-down of a video paid at the next start counts
    // from here and not from the time of that start.
    const unsigned int startedAt = user()->getServerTime();
    buy(shop, kCoinAdOffer);
    ASSERT_TRUE(platform::AdsPackage::instance().isShowing());
    advance(2);
    // The program ends while the video shows: no close is ever heard.
    const auto restart = [this] {
        // The simulated video goes first, so that it cannot close by itself into the new scene.
        // Shutting the scene down ends the old one, so scene_ must be replaced before any helper
        // uses it, and the shop pointer must not be used again. The stored progress is what
        // carries the promise across.
        platform::AdsPackage::instance().reset();
        ShutDownGameScene();
        prepareEngine();
        scene_ = startScene();
        frames(1);
    };
    restart();
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30);
    EXPECT_EQ(toastText(), lang("shop_ad_promise_paid"));
    EXPECT_EQ(user()->adTimer[1], startedAt + 1800u) << "the cool-down counts from the video's start";
    EXPECT_EQ(user()->getMissionCount(MISSION_FREE_SHOP), freeOffers + 1);
    EXPECT_EQ(storedPromise(), 0);

    // The first restart cleared the promise in storage, so this one finds nothing to pay and shows
    // no such toast.
    restart();
    EXPECT_EQ(user()->getGoods(GOODS_COIN), coins + 30) << "paid once";
    EXPECT_NE(toastText(), lang("shop_ad_promise_paid"));
}
