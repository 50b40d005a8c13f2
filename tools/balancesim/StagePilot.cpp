#include "tools/balancesim/StagePilot.h"

#include <algorithm>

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
    if (now.defeatBegan) {
        const int steps = std::max(kMinStepsBack, UserInfo::Instance()->getStageLevel() / 10);
        for (int i = 0; i < steps; ++i)
            taps.stepStage(false);
        climbFrom_ = now.second + kPauseAfterDefeat;
        calmSeconds_ = 0;
        return;
    }
    if (now.defeated || now.second < climbFrom_) return;
    calmSeconds_ = isWallWhole() && !isWallStruck(taps.scene()) ? calmSeconds_ + 1 : 0;
    if (calmSeconds_ < kCalmSecondsPerStep) return;
    taps.stepStage(true);
    calmSeconds_ = 0;
}

}  // namespace balancesim
