/*
 * Runs the whole simulation as one loop over seconds. In each pass the battle steps first, then
 * the defeat state is read, the milestones observe, the player acts and, at a minute's end, a
 * sample is taken. The order matters: milestones see a second before the player's taps in it,
 * samples see it after them.
 */
#include "tools/balancesim/Simulation.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "battle/GameScene.h"
#include "profile/UserInfo.h"
#include "tools/balancesim/Affordability.h"
#include "tools/balancesim/HeadlessBattle.h"
#include "tools/balancesim/Player.h"
#include "tools/balancesim/ScreenTaps.h"
#include "ui/KvLayerColor.h"

namespace balancesim {

namespace {

constexpr int kSecondsPerMinute = 60;

// The carriage return rewrites the same terminal line, and the trailing spaces cover what a longer
// line left behind.
void printProgress(const Sample& s, int totalMinutes) {
    std::fprintf(stderr, "\rbalancesim: minute %d/%d, stage %d-%d, DPS %.0f, gold %.0f, defeats %d   ",
                 s.minute, totalMinutes, s.stageGrade, s.stageLevel, s.totalDps(), s.gold, s.defeats);
}

}  // namespace

bool runSimulation(const SimOptions& options, const std::string& resourceRoot, SimResult& result,
                   std::string& error) {
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Player> player = makePlayer(options.strategy);
    if (!player) {
        error = "unknown strategy " + options.strategy;
        return false;
    }
    HeadlessBattle battle(resourceRoot, options.seed);
    if (!battle.isReady()) {
        error = battle.error();
        return false;
    }
    GameScene& scene = battle.scene();
    ScreenTaps taps(scene);
    // Rounded to the nearest second, so 1.5 hours give 5400. A tiny value such as 0.0001 hours
    // rounds to 0; the loop is then skipped and the sample of minute 0 is the only one.
    const int totalSeconds = static_cast<int>(std::lround(options.hours * 3600));
    const int totalMinutes = (totalSeconds + kSecondsPerMinute - 1) / kSecondsPerMinute;
    int defeats = 0;
    bool wasDefeated = false;

    result.samples.push_back(takeSample(scene, 0, 0));
    for (int second = 1; second <= totalSeconds; ++second) {
        battle.stepSecond();
        const UserInfo* user = UserInfo::Instance();
        Moment now;
        now.second = second;
        now.defeated = scene.getDiePopup()->isVisible();
        // True only in the second the popup first shows. A popup that stays up for ten seconds
        // still counts as one defeat.
        now.defeatBegan = now.defeated && !wasDefeated;
        wasDefeated = now.defeated;
        defeats += now.defeatBegan ? 1 : 0;

        SecondReport report;
        report.second = second;
        report.tally = taps.tally();
        report.defeatBegan = now.defeatBegan;
        // The same scale as Sample::stage(): grade 2, level 5 gives 1005.
        report.stage = (user->getStageGrade() - 1) * 1000 + user->getStageLevel();
        report.stageGradeMax = user->getStageGradeMax();
        // The affordability check runs only inside the wait window; after it the left side is
        // false and the call is skipped.
        report.upgradeAffordable = second <= Milestones::kWaitWindowSeconds && isUpgradeAffordable(scene);
        result.milestones.observe(report);

        player->act(taps, now);
        // The last second is sampled even in the middle of a minute, its number rounded up: a run
        // of 90 seconds has samples 0, 1 and 2.
        if (second % kSecondsPerMinute == 0 || second == totalSeconds) {
            const int minute = (second + kSecondsPerMinute - 1) / kSecondsPerMinute;
            result.samples.push_back(takeSample(scene, minute, defeats));
            printProgress(result.samples.back(), totalMinutes);
        }
    }
    std::fprintf(stderr, "\n");
    result.simulatedSeconds = totalSeconds;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

}  // namespace balancesim
