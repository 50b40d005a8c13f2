/*
 * Plays rewarded videos through the ads service against the ads package, with a presenter that
 * only notes which network's video was shown. The fixture puts the package into a known state and
 * lets both networks load. A test then starts a video with Play, ends it with skip, update or a
 * hand-fired action, and compares the results its callback collected. Time is passed to update as
 * a number, so no test waits. The service and the package are reached through shared instances, so
 * what one test leaves in them must be cleared for the next.
 */
#include "services/KvAds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "platform/AdsPackage.h"

namespace {

using platform::AdsPackage;

// Records which network's video the package shows.
class RecordingPresenter : public platform::AdsVideoPresenter {
public:
    // The function handed in is neither kept nor called, so the presenter never ends a video; the
    // tests do that through the package.
    void showVideo(const std::string& network, const std::string&, float, std::function<void()>) override {
        shown.push_back(network);
    }
    void setRemaining(float) override {}
    void hideVideo() override {}

    // In the order of showing, repeats included, so the last entry is the newest video.
    std::vector<std::string> shown;
};

class KvAdsTest : public ::testing::Test {
protected:
    // Given to setTimings and later to update, so that one update of this length finishes a load.
    static constexpr float kLoad = 1.0f;
    static constexpr float kVideo = 5.0f;

    void SetUp() override {
        package().reset();
        package().setPresenter(&presenter_);
        package().setTimings(kLoad, kVideo);
        // Cleared before Init, so that a network found ready in a test was reported by this test's
        // load and isn't left from an earlier one.
        ads()->setLoaded(KvAds::UnityAds, false);
        ads()->setLoaded(KvAds::AdMob, false);
        KvAds::Init();
        package().update(kLoad);  // both networks report a video loaded
    }
    // The presenter is a member of the fixture and dies with it, while the package lives on, so
    // the package must let go of the pointer here.
    void TearDown() override {
        package().reset();
        package().setPresenter(nullptr);
        eng::Director::destroyInstance();
    }

    static AdsPackage& package() { return AdsPackage::instance(); }
    static KvAds* ads() { return KvAds::Instance(); }
    // A callback that appends each result it receives.
    static std::function<void(bool)> collect(std::vector<bool>& results) {
        // Holds only a reference: the vector must outlive the last call. Its size also tells how
        // often the callback ran.
        return [&results](bool rewarded) { results.push_back(rewarded); };
    }
    std::string lastShown() const { return presenter_.shown.empty() ? "" : presenter_.shown.back(); }

    RecordingPresenter presenter_;
};

TEST_F(KvAdsTest, LoadedNetworksAreTrackedByTheirNames) {
    EXPECT_TRUE(ads()->isLoaded(KvAds::UnityAds));
    EXPECT_TRUE(ads()->isLoaded(KvAds::AdMob));
    ads()->onAdAction("AdMob", "rewarded", platform::kAdsStarted);
    EXPECT_FALSE(ads()->isLoaded(KvAds::AdMob));
    ads()->onAdAction("UnityAds", "rewardedVideo", platform::kAdsStarted);
    // Without an argument the question is whether either network is ready: false here with both
    // started, true below once AdMob alone has loaded.
    EXPECT_FALSE(ads()->isLoaded());
    // None of these actions, nor a load reported under an unknown name, may mark a network ready.
    for (int action : {1, 2, 3, 4, 5})
        ads()->onAdAction("AdMob", "rewarded", action);
    ads()->onAdAction("OtherNet", "x", platform::kAdsLoaded);
    EXPECT_FALSE(ads()->isLoaded());
    ads()->onAdAction("AdMob", "rewarded", platform::kAdsLoaded);
    EXPECT_TRUE(ads()->isLoaded());
    EXPECT_TRUE(ads()->isLoaded(KvAds::AdMob));
}

TEST_F(KvAdsTest, WithOneNetworkReadyEveryDrawPlaysThatOne) {
    for (const KvAds::Type ready : {KvAds::UnityAds, KvAds::AdMob}) {
        const KvAds::Type other = ready == KvAds::UnityAds ? KvAds::AdMob : KvAds::UnityAds;
        // Needed for the second round: the first round cleared AdMob's flag as the other network,
        // though the package still holds its unplayed video.
        ads()->setLoaded(ready, true);
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            eng::Random::seed(seed);
            // Cleared on each turn, after the update that ended the previous one, so that a load
            // reported there can't leave both networks ready.
            ads()->setLoaded(other, false);
            std::vector<bool> results;
            ads()->Play(collect(results));
            EXPECT_EQ(lastShown(), KvAds::GetNetworkName(ready)) << "seed " << seed;
            package().skip();
            ASSERT_EQ(results.size(), 1u);
            package().update(kLoad);  // the package loads the next video
        }
    }
}

TEST_F(KvAdsTest, WithBothReadyTheDrawPicksEither) {
    std::set<std::string> picked;
    // The seeds are fixed and the set drops repeats, so each name has to be drawn at least once in
    // sixteen plays.
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        eng::Random::seed(seed);
        std::vector<bool> results;
        ads()->Play(collect(results));
        picked.insert(lastShown());
        package().skip();
        package().update(kLoad);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"AdMob", "UnityAds"}));
}

TEST_F(KvAdsTest, TheCallerHearsWhetherTheRewardWasEarned) {
    struct Case {
        const char* what;
        KvAds::Type type;
        // Ends the video. package() is static, so the lambdas need no capture.
        std::function<void()> close;
        bool rewarded;
    };
    // Skipping gives false for AdMob, which needs a successful reward report, but true for
    // UnityAds.
    const Case cases[] = {
        {"AdMob watched to the end", KvAds::AdMob, [] { package().update(kVideo); }, true},
        {"AdMob skipped, no reward report", KvAds::AdMob, [] { package().skip(); }, false},
        {"AdMob failed reward report, then closed", KvAds::AdMob,
         [] {
             package().fireRewardAction("AdMob", "rewarded", 1, false);
             package().skip();
         },
         false},
        {"UnityAds cancelled after it started", KvAds::UnityAds, [] { package().skip(); }, true},
        {"UnityAds watched to the end", KvAds::UnityAds, [] { package().update(kVideo); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> results;
        ads()->Play(c.type, collect(results));
        EXPECT_EQ(lastShown(), KvAds::GetNetworkName(c.type));
        EXPECT_FALSE(ads()->isLoaded(c.type));
        // The callback must wait for the video to close, even when the reward is already earned by
        // the start.
        EXPECT_TRUE(results.empty());
        c.close();
        // Comparing the whole vector also proves that the callback ran exactly once.
        EXPECT_EQ(results, std::vector<bool>{c.rewarded});
        package().update(kLoad);
    }
}

TEST_F(KvAdsTest, TwoCloseActionsCallBackOnce) {
    std::vector<bool> results;
    ads()->Play(KvAds::AdMob, collect(results));
    package().fireRewardAction("AdMob", "rewarded", 1, true);
    package().fireAdAction("AdMob", "rewarded", platform::kAdsEnded);
    package().fireAdAction("AdMob", "rewarded", platform::kAdsCancelled);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(KvAdsTest, NoReadyNetworkPlaysNothingAndNeverCallsBack) {
    // Only the service's flags are cleared. The package still has both videos, so it is the flags
    // that keep Play from starting one.
    ads()->setLoaded(KvAds::UnityAds, false);
    ads()->setLoaded(KvAds::AdMob, false);
    std::vector<bool> results;
    ads()->Play(collect(results));
    EXPECT_TRUE(presenter_.shown.empty());
    package().fireAdAction("AdMob", "rewarded", platform::kAdsEnded);
    EXPECT_TRUE(results.empty());
}

TEST_F(KvAdsTest, AVideoThatNeverStartsLeavesItsCallbackToBeReplaced) {
    std::vector<bool> first;
    std::vector<bool> second;
    ads()->Play(KvAds::AdMob, collect(first));
    package().skip();
    // Drops the result of the skipped video, so that first being empty at the end speaks for the
    // second callback alone.
    first.clear();
    // The package has no AdMob video now: nothing starts, and that callback is never called.
    ads()->Play(KvAds::AdMob, collect(first));
    EXPECT_FALSE(package().isShowing());
    ads()->Play(KvAds::UnityAds, collect(second));
    package().skip();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(KvAdsTest, APlayRefusedWhileAVideoShowsLeavesThatVideoItsCallbackAndReward) {
    std::vector<bool> first;
    std::vector<bool> second;
    // A UnityAds video has earned its reward once it starts.
    ASSERT_TRUE(ads()->Play(KvAds::UnityAds, collect(first)));
    EXPECT_FALSE(ads()->Play(KvAds::AdMob, collect(second)));
    package().skip();
    // Had the refused Play replaced the callback, first would be empty; had it reset the reward,
    // first would hold false.
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_TRUE(second.empty());
}

TEST_F(KvAdsTest, ACallbackMayPlayTheNextVideo) {
    std::vector<bool> second;
    bool firstCalled = false;
    ads()->Play(KvAds::UnityAds, [&](bool) {
        firstCalled = true;
        // Runs inside the first callback. A service that cleared its stored callback after calling
        // it would wipe this new one, and second would stay empty.
        ads()->Play(KvAds::AdMob, collect(second));
    });
    package().skip();
    ASSERT_TRUE(firstCalled);
    EXPECT_EQ(lastShown(), "AdMob");
    package().update(kVideo);
    EXPECT_EQ(second, std::vector<bool>{true});
}

}  // namespace

TEST_F(KvAdsTest, PlayTellsWhetherAVideoStarted) {
    std::vector<bool> results;
    EXPECT_TRUE(ads()->Play(KvAds::AdMob, collect(results)));
    // One video at a time: the package refuses a second.
    EXPECT_FALSE(ads()->Play(KvAds::UnityAds, collect(results)));
    ads()->setLoaded(KvAds::UnityAds, false);
    ads()->setLoaded(KvAds::AdMob, false);
    EXPECT_FALSE(ads()->Play(collect(results))) << "none ready";
}
