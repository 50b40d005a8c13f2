// Claiming a mission's reward: only the chain's current level once it is clear pays, and the step
// to the next level is stored with the progress.
#include <gtest/gtest.h>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "screens/EconomyTestEnv.h"
#include "screens/MissionClaim.h"

namespace {

class MissionClaimTest : public EconomyTest {};

TEST_F(MissionClaimTest, TheCurrentLevelNotYetClearIsRefusedAndPaysNothing) {
    const InfoMission* first = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getRewardType(), RESOURCES_GOODS);
    const int reward = first->getRewardIndex();
    user()->setMissionCount(MISSION_KILL_NORMAL, first->getMaxCount() - 1);
    const double held = user()->getGoods(reward);

    EXPECT_FALSE(MissionClaim::Claim(*first));
    EXPECT_EQ(user()->getGoods(reward), held);
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 1);
    EXPECT_EQ(user()->getMissionCount(MISSION_COIN), 0) << "no goods were earned";
}

// Earning gold, unlike coins or rubies, writes no progress of its own: the claim must store the
// chain's new level itself.
TEST_F(MissionClaimTest, AGoldRewardsClaimKeepsTheNextLevelAfterAReload) {
    catalogue_test::TempResources resources;
    resources.write("mission_all", R"([
 {"idx": 1, "name": "mission_name_1", "desc": "mission_desc_1", "max": 10, "r_type": 1, "r_index": 1, "r_count": 500},
 {"idx": 1, "name": "mission_name_1", "desc": "mission_desc_1", "max": 20, "r_type": 1, "r_index": 1, "r_count": 900}
])");
    ASSERT_TRUE(GameMgr::LoadData()) << GameMgr::GetParseErrorDesc();
    freshProfile();
    user()->setMissionCount(MISSION_KILL_NORMAL, 10);

    ASSERT_TRUE(MissionClaim::Claim(*GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1)));
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 500);
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 2);

    endFrame();
    reloadFromStore();
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 500);
    EXPECT_EQ(user()->getMissionCount(MISSION_GOLD), 500) << "the gold reward counts as gold earned";
}

}  // namespace
