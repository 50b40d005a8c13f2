/*
 * Pays out a clear mission level and advances its chain, refusing records that are no longer
 * current.
 */
#include "screens/MissionClaim.h"

#include "battle/GameScene.h"
#include "catalogue/GameTypes.h"
#include "profile/UserInfo.h"

bool MissionClaim::Claim(const InfoMission& record) {
    UserInfo* user = UserInfo::Instance();
    const int type = record.getIndex();
    if (record.getLevel() != user->getMissionLevel(type) || !user->isMissionClear(type)) return false;
    if (record.getRewardType() == RESOURCES_GOODS) {
        user->addGoods(record.getRewardIndex(), record.getRewardCount());
        if (GameScene* scene = GameScene::Instance()) scene->drawGoods();
    }
    // Once the chain has moved on, the same record fails the level check above, so its reward
    // cannot be paid twice.
    user->setMissionLevel(type, user->getMissionLevel(type) + 1);
    user->saveData(SAVE_PROGRESS);
    return true;
}
