// The pay for time away: how long the player was away on which clock, the rate of the last ten minutes
// of play, the five-minute floor and eight-hour cap, the switch, and the marks that keep any time
// from being paid twice, also across a restart.
#include <optional>

#include "BattleTestFixture.h"
#include "profile/LocalClock.h"
#include "screens/PopupTimeAway.h"

namespace {

constexpr long long kNow = 1800000000;
constexpr unsigned int kServerNow = 900000;

// A window that earned `goldPerSecond` over its ten minutes.
GoldWindow windowEarning(double goldPerSecond) {
    GoldWindow window;
    window.addGold(goldPerSecond * GoldWindow::kMinutes * GoldWindow::kMinuteSeconds);
    return window;
}

}  // namespace

class TimeAwayTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        LocalClock::Set([this] { return now_; });
    }
    void TearDown() override {
        server_.reset();
        BattleTest::TearDown();
        LocalClock::Set(nullptr);
    }
    // The game server answers the time with `serverTime`, or nothing is reachable.
    void serveTime(std::optional<unsigned int> serverTime) {
        server_.reset();
        if (!serverTime) {
            ServerLink::setBaseUrl(LoopbackHttpServer::refusedUrl());
            return;
        }
        server_ = std::make_unique<LoopbackHttpServer>([serverTime](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{200, std::to_string(*serverTime)};
        });
        ServerLink::setBaseUrl(server_->baseUrl());
    }
    static void settle() {
        ASSERT_TRUE(pumpUntil([] { return eng::HttpClient::getInstance()->requestsInFlight() == 0; }));
        frames(1, 0);
    }
    static PopupTimeAway* shownPopup(GameScene* scene) {
        for (eng::Node* child : scene->getChildren())
            if (auto* popup = dynamic_cast<PopupTimeAway*>(child); popup && popup->isVisible()) return popup;
        return nullptr;
    }

    long long now_ = kNow;
    std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(TimeAwayTest, PaysTheRateOfTheLastTenMinutesForTheTimeAwayOnceWithinItsLimits) {
    const struct {
        const char* name;
        long long localAway;  // seconds since the local mark
        unsigned int serverMark;
        std::optional<unsigned int> serverAway;  // seconds since the server mark, as the server answers
        double goldPerSecond;
        bool switchedOn;
        std::optional<TimeAway::Payment> paid;
    } cases[] = {
        {"four minutes", 240, 0, std::nullopt, 2, true, std::nullopt},
        {"an hour", 3600, 0, std::nullopt, 2, true, TimeAway::Payment{3600, 7200}},
        {"nine hours, counted as eight", 9 * 3600, 0, std::nullopt, 2, true, TimeAway::Payment{28800, 57600}},
        {"switched off", 3600, 0, std::nullopt, 2, false, std::nullopt},
        {"clock set back", -3600, 0, std::nullopt, 2, true, std::nullopt},
        {"no gold in the window", 3600, 0, std::nullopt, 0, true, std::nullopt},
        {"server clock over a local one that says a minute", 60, 5000, 7200, 1, true,
         TimeAway::Payment{7200, 7200}},
        {"server clock over a local one that says two hours", 7200, 5000, 60, 1, true, std::nullopt},
        {"a server mark but no answer: the local clock", 3600, 5000, std::nullopt, 1, true,
         TimeAway::Payment{3600, 3600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int serverNow = c.serverMark + c.serverAway.value_or(0);
        serveTime(c.serverAway ? std::optional<unsigned int>(serverNow) : std::nullopt);
        GameScene* scene = startScene();
        settle();
        ASSERT_FALSE(scene->getTimeAwayPaid()) << "a new player was never away";
        user()->options.timeAway = c.switchedOn;
        user()->away.window = windowEarning(c.goldPerSecond);
        const double gold = user()->getGoods(GOODS_GOLD);
        const double earned = user()->stats.goldEarned;

        TimeAwayRecord seen;
        seen.localSeen = kNow - c.localAway;
        seen.serverSeen = c.serverMark;
        seen.window = user()->away.window;
        scene->checkTimeAway(seen);
        settle();

        EXPECT_EQ(scene->getTimeAwayPaid(), c.paid);
        const double paid = c.paid ? c.paid->gold : 0;
        EXPECT_EQ(user()->getGoods(GOODS_GOLD), gold + paid);
        EXPECT_EQ(shownPopup(scene) != nullptr, c.paid.has_value()) << "shown exactly when paid";
        if (c.paid) {
            EXPECT_EQ(user()->stats.goldEarned, earned + paid);
            // Paid time is never paid again: the save moved the marks to now.
            EXPECT_EQ(user()->away.localSeen, kNow);
            scene->checkTimeAway(user()->away);
            settle();
            EXPECT_EQ(user()->getGoods(GOODS_GOLD), gold + paid);
        }
        ShutDownGameScene();
        prepareEngine();
    }
}

TEST_F(TimeAwayTest, TheMarksAndTheWindowOfTheLastSaveSurviveARestartAndAReturnFromTheBackground) {
    serveTime(std::nullopt);
    startScene();
    settle();
    user()->away.window = windowEarning(3);
    user()->saveAllData();
    ShutDownGameScene();
    prepareEngine();

    now_ = kNow + 3600;
    GameScene* scene = startScene();
    settle();
    ASSERT_TRUE(scene->getTimeAwayPaid());
    EXPECT_EQ(*scene->getTimeAwayPaid(), (TimeAway::Payment{3600, 10800}));
    ASSERT_NE(shownPopup(scene), nullptr);
    shownPopup(scene)->hidePopup();

    // The next away time counts from this payment.
    now_ += 1200;
    scene->returnFromBackground();
    settle();
    EXPECT_EQ(*scene->getTimeAwayPaid(), (TimeAway::Payment{1200, 3600}));
}
