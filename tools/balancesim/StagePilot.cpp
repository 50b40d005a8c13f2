/*
 * Steps the stage down, waits or steps it up, one decision per call. A defeat records the level
 * and the slots' damage and starts a pause; later calls count calm seconds, then test both records
 * before climbing. Each call counts as one second.
 */
#include "tools/balancesim/StagePilot.h"

#include <algorithm>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/InfoWall.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"
#include "tools/balancesim/Player.h"
#include "tools/balancesim/ScreenTaps.h"

namespace balancesim {

namespace {

bool isWallWhole() {
    UserInfo* user = UserInfo::Instance();
    const InfoWall* wall = user->getWall(WALL_MAX_HP);
    return KvEncrypt::SimpleDecrypt(user->wallHp) >= wall->getValue(wall->getLevel());
}

bool isWallStruck(const GameScene& scene) {
    return std::any_of(scene.enemies.begin(), scene.enemies.end(), [](const EnemyNode* enemy) {
        return enemy->isValid() && enemy->getState() == EnemyNode::Attack;
    });
}

}  // namespace

void StagePilot::fly(ScreenTaps& taps, const Moment& now) {
    UserInfo* user = UserInfo::Instance();
    if (now.defeatBegan) {
        fallenLevel_ = user->getStageLevel();
        dpsAtFall_ = taps.scene().getWallDps();
        // Whole-number division: a fall at level 57 gives 5 steps, while level 20 gives 2, which
        // the minimum raises to 3.
        const int steps = std::max(kMinStepsBack, fallenLevel_ / 10);
        for (int i = 0; i < steps; ++i)
            taps.stepStage(false);
        climbFrom_ = now.second + kPauseAfterDefeat;
        calmSeconds_ = 0;
        return;
    }
    if (now.defeated || now.second < climbFrom_) return;
    calmSeconds_ = isWallWhole() && !isWallStruck(taps.scene()) ? calmSeconds_ + 1 : 0;
    if (calmSeconds_ < kCalmSecondsPerStep) return;
    // After a fall at 57, level 55 may step to 56 freely, but from 56 on the damage test applies.
    // Before any defeat both records are 0, so the test passes.
    const bool belowFallen = user->getStageLevel() + 1 < fallenLevel_;
    if (!belowFallen && taps.scene().getWallDps() < dpsAtFall_ * kDpsGainToRetry) return;
    taps.stepStage(true);
    calmSeconds_ = 0;
}

}  // namespace balancesim
