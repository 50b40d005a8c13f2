// A battle killed at any moment (SIGKILL) loses at most the play since the last autosave, and never
// the profile: the stored documents stay readable and hold what the last autosave wrote.
#include <unistd.h>

#include <random>

#include "BattleTestFixture.h"
#include "catalogue/GameMgr.h"
#include "support/ReportingChild.h"

namespace {

struct Report {
    int level;
    double gold;
};

class BattleCrashTest : public BattleTest {
protected:
    // The child plays on; right after each autosave it reports the stage level and gold just saved,
    // then steps the level up in memory only (the next autosave writes it). Never returns.
    [[noreturn]] void runBattle(int reportFd) {
        startScene();
        for (int minute = 0; minute < 1000; ++minute) {
            frames(120, 0.5f);  // one minute of play: the autosave runs on its last frame
            const Report report{user()->getStageLevel(), user()->getGoods(GOODS_GOLD)};
            if (::write(reportFd, &report, sizeof report) != sizeof report) break;
            user()->setStageLevel(report.level + 1);
        }
        ::_exit(0);
    }
};

}  // namespace

TEST_F(BattleCrashTest, AKilledBattleKeepsItsLastAutosave) {
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 5u);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 2);
    std::uniform_int_distribution<int> delayMs(0, 40);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The child opens the store for itself: an SQLite connection must not cross a fork.
        eng::UserDefault::destroyInstance();
        ReportingChild<Report> child;
        ASSERT_TRUE(child.start([this](int reportFd) { runBattle(reportFd); }));
        Report last{};
        const int wanted = reportsBeforeKill(random);
        for (int i = 0; i < wanted; ++i)
            ASSERT_TRUE(child.awaitReport(last, 20000));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        child.kill();
        last = child.drainReports(last);

        ASSERT_TRUE(GameMgr::LoadData());
        user()->loadData();
        EXPECT_GE(user()->getStageLevel(), last.level) << "the last autosave is kept";
        EXPECT_LE(user()->getStageLevel(), last.level + 1);
        EXPECT_GE(user()->getGoods(GOODS_GOLD), last.gold) << "collected goods are saved at once";
        eng::UserDefault::destroyInstance();
    }
}
