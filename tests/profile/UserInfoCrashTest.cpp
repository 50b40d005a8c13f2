#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "profile/ProfileTestEnv.h"
#include "support/ReportingChild.h"

namespace {

// A game killed at any moment leaves the profile of its last completed frame, or of the one ending.
class UserInfoCrashTest : public ProfileTest {
protected:
    // The child: frame after frame, each changing the goods and the progress and reported on the pipe
    // once it has ended (its saves are written at the end of the frame). Never returns.
    [[noreturn]] static void runSaver(int reportFd) {
        user()->loadData();  // ends with a save of both documents
        int loaded = static_cast<int>(user()->getGoods(GOODS_GOLD));
        if (::write(reportFd, &loaded, sizeof loaded) != sizeof loaded) ::_exit(1);
        for (int i = 0; i < 100000; ++i) {
            user()->addGoods(GOODS_GOLD, 1);
            for (const auto& [unique, ammo] : user()->getAmmo())
                ammo->setLevel(ammo->getLevel() + 1);
            user()->saveData(SAVE_PROGRESS);
            endFrame();
            const int gold = static_cast<int>(user()->getGoods(GOODS_GOLD));
            if (::write(reportFd, &gold, sizeof gold) != sizeof gold) break;
        }
        ::_exit(0);
    }

    // Every weapon has the same level (the levels are raised together), or -1.
    static int commonLevel() {
        int level = 0;
        for (const auto& [unique, ammo] : user()->getAmmo()) {
            if (level != 0 && ammo->getLevel() != level) return -1;
            level = ammo->getLevel();
        }
        return level;
    }
};

TEST_F(UserInfoCrashTest, AKilledGameNeverLosesACompletedFrame) {
    freshProfile();
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 17u);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 3);
    std::uniform_real_distribution<double> partOfASave(0.0, 1.2);
    int gold = 0;
    int level = 1;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The child opens the store for itself: an SQLite connection must not cross a fork.
        eng::UserDefault::destroyInstance();
        ReportingChild<int> child;
        ASSERT_TRUE(child.start(runSaver));
        // Kill at a random moment of a save: after one to three reports, somewhere within the time
        // the last save took.
        const int wanted = reportsBeforeKill(random);
        int reported = gold;
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration saveTime{};
        bool reportsCame = true;
        for (int i = 0; i < wanted && reportsCame; ++i) {
            reportsCame = child.awaitReport(reported, 5000);
            const auto now = std::chrono::steady_clock::now();
            saveTime = now - last;
            last = now;
        }
        const auto killAt =
            std::chrono::duration_cast<std::chrono::microseconds>(saveTime * partOfASave(random));
        ::usleep(static_cast<useconds_t>(killAt.count()));
        ASSERT_TRUE(child.kill());
        reported = child.drainReports(reported);
        ASSERT_TRUE(reportsCame) << "the saver stopped reporting";

        testing::internal::CaptureStderr();
        user()->loadData();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a document could not be read";
        for (const char* key : {UserInfo::kGoodsKey, UserInfo::kProgressKey})
            EXPECT_TRUE(store()->getKeysWithPrefix(std::string(key) + UserInfo::kUnreadableSuffix).empty());

        // The levels rise with the gold, and a frame's end writes both documents in one transaction:
        // the last completed frame's values, or those of the frame that was ending.
        const int offset = level - gold;
        const int completedLevel = reported + offset;
        const int loadedGold = static_cast<int>(user()->getGoods(GOODS_GOLD));
        const int loadedLevel = commonLevel();
        ASSERT_EQ(user()->getAmmo().size(), 3u);
        const bool completed = loadedGold == reported && loadedLevel == completedLevel;
        const bool nextCompleted = loadedGold == reported + 1 && loadedLevel == completedLevel + 1;
        ASSERT_TRUE(completed || nextCompleted)
            << "last completed frame: gold " << reported << ", level " << completedLevel << "; loaded gold "
            << loadedGold << ", level " << loadedLevel;
        gold = loadedGold;
        level = loadedLevel;
    }
}

}  // namespace
