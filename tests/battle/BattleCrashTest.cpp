// A battle killed at any moment (SIGKILL) loses at most the play since the last autosave, and never
// the profile: the stored documents stay readable and hold what the last autosave wrote.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "BattleTestFixture.h"
#include "catalogue/GameMgr.h"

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

    static bool awaitReport(int fd, Report& report) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 20000) != 1) return false;
        return ::read(fd, &report, sizeof report) == sizeof report;
    }
};

}  // namespace

TEST_F(BattleCrashTest, AKilledBattleKeepsItsLastAutosave) {
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 5u);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 2);
    std::uniform_int_distribution<int> delayMs(0, 40);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The child opens the store for itself: an SQLite connection must not cross a fork.
        eng::UserDefault::destroyInstance();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            runBattle(fds[1]);
        }
        ::close(fds[1]);
        Report last{};
        const int wanted = reportsBeforeKill(random);
        for (int i = 0; i < wanted; ++i)
            ASSERT_TRUE(awaitReport(fds[0], last));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Report late{};
        while (::read(fds[0], &late, sizeof late) == sizeof late)
            last = late;
        ::close(fds[0]);

        ASSERT_TRUE(GameMgr::LoadData());
        user()->loadData();
        EXPECT_GE(user()->getStageLevel(), last.level) << "the last autosave is kept";
        EXPECT_LE(user()->getStageLevel(), last.level + 1);
        EXPECT_GE(user()->getGoods(GOODS_GOLD), last.gold) << "collected goods are saved at once";
        eng::UserDefault::destroyInstance();
    }
}
