/*
 * Pays mission rewards and moves chains on by one level. Both public methods go through
 * payAndAdvance, which checks and changes the profile but does not save; the caller saves once
 * afterwards, and only if something was claimed.
 */
#include "screens/MissionClaim.h"

#include "battle/GameScene.h"
#include "catalogue/GameMgr.h"
#include "catalogue/GameTypes.h"
#include "profile/UserInfo.h"

bool MissionClaim::payAndAdvance(const InfoMission& record) {
    UserInfo* user = UserInfo::Instance();
    const int type = record.getIndex();
    // Once a chain has advanced, its old record no longer matches the level, so a repeated claim
    // cannot pay twice.
    if (record.getLevel() != user->getMissionLevel(type) || !user->isMissionClear(type)) return false;
    if (record.getRewardType() == RESOURCES_GOODS) {
        user->addGoods(record.getRewardIndex(), record.getRewardCount());
        // Without a running scene the goods are still paid, just not redrawn.
        if (GameScene* scene = GameScene::Instance()) scene->drawGoods();
    }
    user->setMissionLevel(type, user->getMissionLevel(type) + 1);
    return true;
}

bool MissionClaim::Claim(const InfoMission& record) {
    if (!payAndAdvance(record)) return false;
    UserInfo::Instance()->saveData(SAVE_PROGRESS);
    return true;
}

int MissionClaim::ClaimAll() {
    UserInfo* user = UserInfo::Instance();
    int claimed = 0;
    for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
        const InfoMission* record =
            GameMgr::GetMissionInfo(static_cast<MissionType>(type), user->getMissionLevel(type));
        // A chain with no record at its current level is skipped.
        if (record && payAndAdvance(*record)) ++claimed;
    }
    if (claimed > 0) user->saveData(SAVE_PROGRESS);
    return claimed;
}
