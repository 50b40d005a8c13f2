// Claiming a mission's reward: only the chain's current level once it is clear pays, and the step
// to the next level is stored with the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/GameMgr.h"
#include "screens/EconomyTestEnv.h"
#include "screens/MissionClaim.h"

namespace {

class MissionClaimTest : public EconomyTest {};

TEST_F(MissionClaimTest, TheCurrentLevelNotYetClearIsRefusedAndPaysNothing) {
    const InfoMission* first = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    ASSERT_NE(first, nullptr);
    // The reward index names a kind of goods just for this reward type, and the test reads the
    // held amount through it.
    ASSERT_EQ(first->getRewardType(), RESOURCES_GOODS);
    const int reward = first->getRewardIndex();
    // One below the goal is the closest count that must still be refused.
    user()->setMissionCount(MISSION_KILL_NORMAL, first->getMaxCount() - 1);
    const double held = user()->getGoods(reward);

    EXPECT_FALSE(MissionClaim::Claim(*first));
    EXPECT_EQ(user()->getGoods(reward), held);
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 1);
    // Earned coins are counted as mission progress, so a payout in coins would show here even if
    // the balance were put back.
    EXPECT_EQ(user()->getMissionCount(MISSION_COIN), 0) << "no goods were earned";
}

// Earning gold, unlike coins or rubies, writes no progress of its own: the claim must store the
// chain's new level itself.
TEST_F(MissionClaimTest, AGoldRewardsClaimKeepsTheNextLevelAfterAReload) {
    catalogue_test::TempResources resources;
    // Both rows carry idx 1, which makes them levels 1 and 2 of one chain. A count of 10 clears
    // the first and not the second, whose goal is 20, so the claim pays 500 and leaves the chain
    // at level 2.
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

    // The frame is ended before the reload, so that anything written at a frame's end is in the
    // store by then.
    endFrame();
    reloadFromStore();
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 2);
    EXPECT_EQ(user()->getGoods(GOODS_GOLD), 500);
    EXPECT_EQ(user()->getMissionCount(MISSION_GOLD), 500) << "the gold reward counts as gold earned";
}

// A snapshot of mission progress and goods, so that two ways of claiming can be compared as a
// whole. Mission types start at 1, so type t is found at index t - 1.
struct MissionState {
    std::vector<int> levels;
    std::vector<double> counts;
    double gold, coin, ruby;
    bool operator==(const MissionState&) const = default;
};

MissionState missionState() {
    UserInfo* user = UserInfo::Instance();
    MissionState state{
        {}, {}, user->getGoods(GOODS_GOLD), user->getGoods(GOODS_COIN), user->getGoods(GOODS_RUBY)};
    for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
        state.levels.push_back(user->getMissionLevel(type));
        state.counts.push_back(user->getMissionCount(type));
    }
    return state;
}

// Kills clear the first chain several levels over, the elite one once; the coins of the first
// chain's reward then clear the coin chain later in table order, and its rubies the ruby chain.
void clearSomeMissions() {
    UserInfo* user = UserInfo::Instance();
    user->setMissionCount(MISSION_KILL_NORMAL, 100000);
    user->setMissionCount(MISSION_KILL_FEW, GameMgr::GetMissionInfo(MISSION_KILL_FEW, 1)->getMaxCount());
    // One coin below the goal: the chain is not clear at the start, and a coin reward claimed
    // before its turn clears it.
    user->setMissionCount(MISSION_COIN, GameMgr::GetMissionInfo(MISSION_COIN, 1)->getMaxCount() - 1);
}

TEST_F(MissionClaimTest, ClaimAllPaysEachClearChainOnceAsSingleClaimsInTableOrderWouldWithOneSave) {
    ASSERT_EQ(GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1)->getRewardIndex(), GOODS_COIN);
    std::vector<int> notices;
    // The notice is static and holds a reference to the local vector, so it has to be reset before
    // this test returns.
    UserInfo::setMissionNotice(
        [&notices](int type, const std::string&, const std::string&) { notices.push_back(type); });
    clearSomeMissions();
    // The four are the normal kill, elite kill, coin and ruby chains. The last two become clear
    // while the call is running, so a list of clear chains made at the start would miss them.
    EXPECT_EQ(MissionClaim::ClaimAll(), 4);
    const MissionState all = missionState();
    EXPECT_EQ(all.levels[MISSION_KILL_NORMAL - 1], 2) << "a chain is claimed once a tap";
    EXPECT_EQ(all.levels[MISSION_KILL_FEW - 1], 2);
    EXPECT_EQ(all.levels[MISSION_COIN - 1], 2) << "cleared by an earlier claim of the same tap";
    EXPECT_EQ(all.levels[MISSION_RUBY - 1], 2);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), MISSION_COIN), 1) << "its notice once";
    endFrame();
    reloadFromStore();
    EXPECT_EQ(missionState(), all) << "saved";

    freshProfile();
    clearSomeMissions();
    // Each level is read just before its claim, and chains that are not clear are simply refused,
    // so the loop can offer them all.
    for (int type = 1; type <= UserInfo::kMissionCount; ++type) {
        const InfoMission* record =
            GameMgr::GetMissionInfo(static_cast<MissionType>(type), user()->getMissionLevel(type));
        if (record) MissionClaim::Claim(*record);
    }
    EXPECT_EQ(missionState(), all) << "one claim at a time gives the same profile";
    UserInfo::setMissionNotice(nullptr);

    // The normal chain was set to 100000 kills, enough for several levels, so its second level is
    // already clear and waits for another call.
    MissionClaim::ClaimAll();
    EXPECT_EQ(user()->getMissionLevel(MISSION_KILL_NORMAL), 3) << "the next tap claims its next level";
}

}  // namespace
