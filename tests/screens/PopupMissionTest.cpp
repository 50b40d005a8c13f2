// The mission list opened from the battle's mission button: claims pay the table's reward once and
// move the chain on, finished chains leave the list, and the list keeps its place.
#include "screens/PopupMission.h"

#include "ScreenSceneFixture.h"
#include "catalogue/GameMgr.h"
#include "ui/CellList.h"
#include "ui/PriceButton.h"

class PopupMissionTest : public ScreenSceneTest {
protected:
    // Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. The
    // result can therefore be null after a failure.
    PopupMission* openMissions() {
        tap(scene_->getTopButton("MISSION"));
        PopupMission* missions = popup<PopupMission>("PopupMission");
        EXPECT_TRUE(missions && missions->isVisible());
        return missions;
    }
    // The row of the chain on screen, or null.
    static CellList* row(PopupMission* missions, int type) {
        // Searches the cells the table currently holds, so a chain scrolled out of view may give
        // null. Callers look the row up again after a claim, since the claim changes what the rows
        // show.
        for (eng::Node* cell : missions->getTableView()->getContainer()->getChildren()) {
            auto* found = dynamic_cast<CellList*>(cell->getChildByTag(1));
            if (found && found->getInfoMission() && found->getInfoMission()->getIndex() == type) return found;
        }
        return nullptr;
    }
    // The count at which the given level of a chain can be claimed.
    static double target(int type, int level) {
        return GameMgr::GetMissionInfo(static_cast<MissionType>(type), level)->getMaxCount();
    }
};

TEST_F(PopupMissionTest, AClaimPaysTheTableRewardAndAdvancesTheChainOnce) {
    const int type = MISSION_KILL_NORMAL;
    InfoMission* first = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    ASSERT_EQ(first->getRewardType(), RESOURCES_GOODS);
    // Exactly the first level's target, so level 1 can be claimed while level 2 is still out of
    // reach.
    user()->setMissionCount(type, target(type, 1));
    PopupMission* missions = openMissions();
    const double held = user()->getGoods(first->getRewardIndex());
    // The reward must be coins, otherwise the check on the coin mission's count further down would
    // not apply.
    ASSERT_EQ(first->getRewardIndex(), GOODS_COIN);
    const double coinsEarned = user()->getMissionCount(MISSION_COIN);

    CellList* claim = row(missions, type);
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(claim->getPriceButton()->isEnabled());
    tap(claim->getPriceButton());
    EXPECT_EQ(user()->getGoods(first->getRewardIndex()), held + first->getRewardCount());
    EXPECT_EQ(user()->getMissionLevel(type), 2);
    EXPECT_EQ(user()->getMissionCount(MISSION_COIN), coinsEarned + first->getRewardCount())
        << "the reward counts towards the coin mission";
    EXPECT_EQ(row(missions, type)->getInfoMission()->getLevel(), 2);
    EXPECT_FALSE(row(missions, type)->getPriceButton()->isEnabled()) << "level 2 is not reached yet";

    // Neither the next tap nor a row left over from before the claim pays again, even once the next
    // level is reached.
    tap(row(missions, type)->getPriceButton());
    // With the second target reached, a repeated payment is no longer held back by the count, so
    // what follows tests the row itself.
    user()->setMissionCount(type, target(type, 2));
    // This row still shows level 1 while the user is at level 2. It goes straight to the click
    // handler, past the button's disabled state, and must neither pay nor advance the chain.
    CellList* stale = CellList::create(nullptr);
    stale->drawCell(first);
    missions->onClick_Cell(stale);
    EXPECT_EQ(user()->getGoods(first->getRewardIndex()), held + first->getRewardCount());
    EXPECT_EQ(user()->getMissionLevel(type), 2);

    // The claim is stored with the progress document.
    frames(1);
    user()->loadData();
    EXPECT_EQ(user()->getMissionLevel(type), 2);
}

TEST_F(PopupMissionTest, TwoClaimsInARowBothPayWhenTheNextLevelIsAlreadyReached) {
    const int type = MISSION_KILL_NORMAL;
    // The count is not used up by a claim, so the second target covers both levels: the first tap
    // moves the chain from 1 to 2, the next from 2 to 3.
    user()->setMissionCount(type, target(type, 2));
    PopupMission* missions = openMissions();
    const InfoMission* first = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 1);
    const InfoMission* second = GameMgr::GetMissionInfo(MISSION_KILL_NORMAL, 2);
    const double held = user()->getGoods(first->getRewardIndex());
    tap(row(missions, type)->getPriceButton());
    tap(row(missions, type)->getPriceButton());
    EXPECT_EQ(user()->getMissionLevel(type), 3);
    // Both rewards are added to one balance, so the test relies on the two levels paying the same
    // goods.
    EXPECT_EQ(user()->getGoods(first->getRewardIndex()),
              held + first->getRewardCount() + second->getRewardCount());
}

TEST_F(PopupMissionTest, AChainWhoseLastLevelIsClaimedLeavesTheListAndTheListKeepsItsPlace) {
    const int type = MISSION_AMMO_GRADE;
    const int last = GameMgr::GetMissionMax(MISSION_AMMO_GRADE);
    // Puts the chain on its last level with the target met, so a single claim finishes it.
    user()->setMissionLevel(type, last);
    user()->setMissionCount(type, target(type, last));
    PopupMission* missions = openMissions();
    ASSERT_EQ(missions->getList().size(), 10u);

    eng::TableView* table = missions->getTableView();
    // The maximum offset is the far end of the list, opposite to where it opens; the chain's row
    // must be in view there for the search to find it.
    table->setContentOffset(table->maxContainerOffset());
    const eng::Vec2 offset = table->getContentOffset();
    CellList* claim = row(missions, type);
    ASSERT_NE(claim, nullptr);
    tap(claim->getPriceButton());

    // One past the last level marks a finished chain, which drops the list from ten rows to nine.
    EXPECT_EQ(user()->getMissionLevel(type), last + 1);
    EXPECT_EQ(missions->getList().size(), 9u);
    for (InfoMission* mission : missions->getList())
        EXPECT_NE(mission->getIndex(), type);
    EXPECT_EQ(table->getContentOffset().y, offset.y) << "the claim keeps the scroll position";
}
