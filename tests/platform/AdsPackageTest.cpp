/*
 * Checks the simulated ad networks by stepping their clock by hand and comparing the call-ins they
 * make. The package is one shared instance, so the fixture resets it around each test and attaches
 * a listener that logs lines and a presenter that records what would be on screen. A video goes
 * from loaded (0) to showing (6) to skipped (7) or ended (8), after which its network loads the
 * next one. Tests empty the log between steps, so each expectation covers only what the last step
 * caused.
 */
#include "platform/AdsPackage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Director.h"

namespace {

using platform::AdsPackage;

// Writes every call-in as one line: "ad <network> <placement> <action>" or
// "reward <network> <placement> <amount> <success>".
class RecordingListener : public platform::AdsListener {
public:
    // The line is logged before the hook runs, so call-ins caused by the hook appear after the one
    // that triggered it.
    void onAdAction(const std::string& network, const std::string& placement, int action) override {
        log.push_back("ad " + network + " " + placement + " " + std::to_string(action));
        if (onAction) onAction(network, action);
    }
    void onRewardAction(const std::string& network, const std::string& placement, int amount,
                        bool success) override {
        log.push_back("reward " + network + " " + placement + " " + std::to_string(amount) + " " +
                      (success ? "1" : "0"));
    }
    // Hands over the lines and leaves the log empty, so the next check sees only later call-ins.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::function<void(const std::string&, int)> onAction;
};

// Stands in for the screen. It keeps the skip callback so that a test can press the button itself.
class RecordingPresenter : public platform::AdsVideoPresenter {
public:
    void showVideo(const std::string& network, const std::string&, float seconds,
                   std::function<void()> onSkip) override {
        shown = network;
        remaining = seconds;
        skip = std::move(onSkip);
    }
    void setRemaining(float seconds) override { remaining = seconds; }
    void hideVideo() override {
        shown.clear();
        skip = nullptr;
    }

    // Empty while no video is up, which is how the tests see that a video was hidden.
    std::string shown;
    float remaining = 0;
    std::function<void()> skip;
};

class AdsPackageTest : public ::testing::Test {
protected:
    // The reset comes first because the instance is shared by the whole process and may hold
    // loaded networks or a running video from earlier use.
    void SetUp() override {
        ads().reset();
        ads().setPresenter(&presenter_);
        ads().init(&listener_);
    }
    // The instance outlives the fixture, so its pointer to the presenter must be cleared before
    // that member is destroyed.
    void TearDown() override {
        ads().reset();
        ads().setPresenter(nullptr);
    }
    static AdsPackage& ads() { return AdsPackage::instance(); }
    // Steps just past the load time and throws away the two "loaded" lines, so a test starts with
    // both networks ready and an empty log.
    void loadBoth() {
        ads().update(AdsPackage::kDefaultLoadSeconds + 0.1f);
        listener_.take();
    }

    RecordingListener listener_;
    RecordingPresenter presenter_;
};

TEST_F(AdsPackageTest, EachNetworkReportsLoadedAFewSecondsAfterStart) {
    EXPECT_FALSE(ads().isLoaded("UnityAds"));
    EXPECT_FALSE(ads().play("UnityAds", "rewardedVideo"));
    // Stops 0.1 seconds short of the load time; the next step of 0.2 crosses it. Together they pin
    // the moment of the report from both sides.
    ads().update(AdsPackage::kDefaultLoadSeconds - 0.1f);
    EXPECT_TRUE(listener_.take().empty());
    ads().update(0.2f);
    EXPECT_EQ(listener_.take(),
              (std::vector<std::string>{"ad AdMob rewarded 0", "ad UnityAds rewardedVideo 0"}));
    EXPECT_TRUE(ads().isLoaded("UnityAds"));
    EXPECT_TRUE(ads().isLoaded("AdMob"));
    // A loaded network stays silent however much time passes: loading is reported once per video.
    ads().update(10.0f);
    EXPECT_TRUE(listener_.take().empty());
}

// Plays each network once to the end and once skipped. AdMob sends a separate reward line before
// its closing action, while UnityAds sends only the closing action, and a skipped video gives no
// reward on either.
TEST_F(AdsPackageTest, WatchedAndSkippedVideosReportTheirCallIns) {
    struct Case {
        std::string network;
        std::string placement;
        bool watch;
        std::vector<std::string> closing;
    };
    const std::vector<Case> cases = {
        {"UnityAds", "rewardedVideo", true, {"ad UnityAds rewardedVideo 8"}},
        {"AdMob", "rewarded", true, {"reward AdMob rewarded 1 1", "ad AdMob rewarded 8"}},
        {"UnityAds", "rewardedVideo", false, {"ad UnityAds rewardedVideo 7"}},
        {"AdMob", "rewarded", false, {"ad AdMob rewarded 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network + (c.watch ? " watched" : " skipped"));
        // Starts each case from an unloaded package with a fresh clock; otherwise the networks
        // loaded by the case before would change the call-ins.
        SetUp();
        loadBoth();
        ASSERT_TRUE(ads().play(c.network, c.placement));
        EXPECT_EQ(listener_.take(), (std::vector<std::string>{"ad " + c.network + " " + c.placement + " 6"}));
        EXPECT_EQ(presenter_.shown, c.network);
        // Playing uses up the loaded video, so the network is not ready again until it has loaded
        // another.
        EXPECT_FALSE(ads().isLoaded(c.network));

        ads().update(1.0f);
        EXPECT_TRUE(listener_.take().empty());
        EXPECT_FLOAT_EQ(presenter_.remaining, AdsPackage::kDefaultVideoSeconds - 1.0f);
        if (c.watch) {
            // One second has already run, so a further full length is sure to pass the end.
            ads().update(AdsPackage::kDefaultVideoSeconds);
        } else {
            ASSERT_TRUE(presenter_.skip);
            presenter_.skip();
        }
        EXPECT_EQ(listener_.take(), c.closing);
        EXPECT_TRUE(presenter_.shown.empty());
        EXPECT_FALSE(ads().isShowing());

        // The network loads its next video a few seconds after the close.
        ads().update(AdsPackage::kDefaultLoadSeconds + 0.1f);
        // Only the network that played reports a load. The other one is still loaded from the
        // start and has nothing new to say.
        EXPECT_EQ(listener_.take(), (std::vector<std::string>{"ad " + c.network + " " + c.placement + " 0"}));
        EXPECT_TRUE(ads().isLoaded(c.network));
    }
}

TEST_F(AdsPackageTest, OnlyOneVideoAtATimeAndOnlyKnownLoadedNetworks) {
    loadBoth();
    EXPECT_FALSE(ads().play("Vungle", "rewarded"));
    ASSERT_TRUE(ads().play("AdMob", "rewarded"));
    listener_.take();
    // UnityAds is loaded here, so the refusal comes from the AdMob video still showing. The same
    // call succeeds at the end of the test, once that video is closed.
    EXPECT_FALSE(ads().play("UnityAds", "rewardedVideo"));
    ads().skip();
    listener_.take();
    ads().skip();
    EXPECT_TRUE(listener_.take().empty()) << "a second close must not report again";
    EXPECT_FALSE(ads().play("AdMob", "rewarded")) << "its next video is not loaded yet";
    EXPECT_TRUE(ads().play("UnityAds", "rewardedVideo"));
}

// The listener calls play while the package is still reporting the end of the first video. This
// works only if the first video is fully closed before its closing call-in; otherwise play would
// be refused, or a late hide would take the new video off the screen.
TEST_F(AdsPackageTest, ListenerMayPlayTheNextVideoFromTheCloseCallIn) {
    loadBoth();
    listener_.onAction = [](const std::string& network, int action) {
        if (network == "AdMob" && action == platform::kAdsEnded) ads().play("UnityAds", "rewardedVideo");
    };
    ASSERT_TRUE(ads().play("AdMob", "rewarded"));
    ads().update(AdsPackage::kDefaultVideoSeconds + 0.1f);
    EXPECT_EQ(listener_.take(),
              (std::vector<std::string>{"ad AdMob rewarded 6", "reward AdMob rewarded 1 1",
                                        "ad AdMob rewarded 8", "ad UnityAds rewardedVideo 6"}));
    EXPECT_TRUE(ads().isShowing());
    EXPECT_EQ(presenter_.shown, "UnityAds");
}

// Nothing is loaded or playing here, so the hooks must reach the listener without regard to the
// state of the simulation.
TEST_F(AdsPackageTest, TestHooksDeliverCallInsDirectly) {
    ads().fireAdAction("AdMob", "rewarded", platform::kAdsCancelled);
    ads().fireRewardAction("AdMob", "rewarded", 1, false);
    EXPECT_EQ(listener_.take(),
              (std::vector<std::string>{"ad AdMob rewarded 7", "reward AdMob rewarded 1 0"}));
}

TEST_F(AdsPackageTest, DirectorFramesDriveTheSimulation) {
    // The test never calls update itself: four frames of one second must carry the package past
    // its load time.
    for (int frame = 0; frame < 4; ++frame)
        eng::Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(listener_.take().size(), 2u);
    EXPECT_TRUE(ads().isLoaded("AdMob"));
}

}  // namespace
