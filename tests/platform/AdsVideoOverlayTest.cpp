/*
 * Checks the on-screen side of a simulated ad: the overlay put over the running scene, its
 * countdown, its skip button and its hold on touches. The fixture runs a real scene with a touch
 * counter beneath, registers the overlay as the package's presenter and steps past the load time
 * so that videos can play at once. Director frames then advance the video, and injected touches
 * show whether they reach the scene or stop at the overlay.
 */
#include "platform/AdsVideoOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "platform/AdsPackage.h"

namespace {

using platform::AdsPackage;

class RecordingListener : public platform::AdsListener {
public:
    void onAdAction(const std::string& network, const std::string&, int action) override {
        actions.push_back(network + " " + std::to_string(action));
    }
    std::vector<std::string> actions;
};

class AdsVideoOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        director()->setDesignResolutionSize(750, 1334);
        scene_ = eng::Scene::create();
        director()->runWithScene(scene_);
        // A touch listener of the scene below the overlay.
        auto* below = eng::EventListenerTouchOneByOne::create();
        // Counts the touches that get past the overlay, so a covered scene must leave the counter
        // at 0.
        below->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++touchesBelow_;
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene_);

        AdsPackage::instance().reset();
        AdsPackage::instance().setPresenter(&overlay_);
        AdsPackage::instance().init(&listener_);
        AdsPackage::instance().update(AdsPackage::kDefaultLoadSeconds + 0.1f);
        // Drops the "loaded" reports, so the tests list only what playing causes.
        listener_.actions.clear();
    }
    // A failed assertion can leave a video up. The package lets go of the overlay first, then the
    // overlay leaves the scene while the Director still exists, and the Director goes last.
    void TearDown() override {
        AdsPackage::instance().reset();
        AdsPackage::instance().setPresenter(nullptr);
        overlay_.hideVideo();
        eng::Director::destroyInstance();
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    // The frame after the touch lasts zero seconds, so a tap never moves the countdown.
    void tap(eng::Vec2 point) {
        director()->injectTouch(eng::TouchPhase::Began, point);
        director()->injectTouch(eng::TouchPhase::Ended, point);
        director()->mainLoop(0.0f);
    }

    eng::Scene* scene_ = nullptr;
    platform::AdsVideoOverlay overlay_;
    RecordingListener listener_;
    int touchesBelow_ = 0;
};

TEST_F(AdsVideoOverlayTest, VideoCoversTheSceneWithACountdownUntilItEnds) {
    ASSERT_TRUE(AdsPackage::instance().play("AdMob", "rewarded"));
    ASSERT_TRUE(overlay_.isShown());
    ASSERT_NE(scene_->getChildByName("AdsVideoOverlay"), nullptr);
    EXPECT_EQ(overlay_.getCountdownText(), "Reward in 5");
    // After 1.5 seconds the number has dropped by one, not by two.
    director()->mainLoop(1.5f);
    EXPECT_EQ(overlay_.getCountdownText(), "Reward in 4");

    // Touches away from the button reach nothing below and skip nothing.
    tap({100, 100});
    EXPECT_EQ(touchesBelow_, 0);
    EXPECT_TRUE(overlay_.isShown());

    // Makes 5.5 seconds in all, which is past the end of the video.
    director()->mainLoop(4.0f);
    EXPECT_FALSE(overlay_.isShown());
    EXPECT_EQ(scene_->getChildByName("AdsVideoOverlay"), nullptr);
    EXPECT_EQ(listener_.actions, (std::vector<std::string>{"AdMob 6", "AdMob 8"}));
    // The same point that was blocked before now reaches the scene, so the overlay's hold on
    // touches ended with the video.
    tap({100, 100});
    EXPECT_EQ(touchesBelow_, 1);
}

TEST_F(AdsVideoOverlayTest, SkipButtonClosesTheVideo) {
    ASSERT_TRUE(AdsPackage::instance().play("UnityAds", "rewardedVideo"));
    const eng::Rect button = overlay_.getSkipButtonRect();
    // Without a real area the tap below would prove nothing about the button.
    ASSERT_GT(button.size.width, 0);
    EXPECT_LE(button.getMaxY(), director()->getVisibleSize().height);
    tap({button.getMidX(), button.getMidY()});
    EXPECT_FALSE(overlay_.isShown());
    EXPECT_EQ(listener_.actions, (std::vector<std::string>{"UnityAds 6", "UnityAds 7"}));
    // The tap that closes the video must not fall through to the scene either.
    EXPECT_EQ(touchesBelow_, 0);
}

}  // namespace
