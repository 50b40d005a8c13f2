// The options that move the stage by themselves: the step back after a defeat and the step up after a
// minute unhurt, over levels at the ends of a grade and of the open grades.
#include "battle/StageSteps.h"

#include <gtest/gtest.h>

#include "BattleTestFixture.h"
#include "battle/GameScene.h"
#include "catalogue/Language.h"
#include "profile/UserInfo.h"
#include "ui/KvButtonItem.h"
#include "ui/PopupMgr.h"

// Found by argument lookup, so it stays outside a namespace; static keeps it to this file.
static std::ostream& operator<<(std::ostream& out, const StagePosition& at) {
    return out << "grade " << at.grade << " level " << at.level;
}

class StageOptionsTest : public BattleTest {
protected:
    // The scene is started here, before a test has chosen a stage, so each test moves the running
    // scene with placeStage. The assertion stops the test before a null scene is used.
    void SetUp() override {
        BattleTest::SetUp();
        scene_ = startScene();
        ASSERT_NE(scene_, nullptr);
    }
    // Writes the position into the profile and then calls drawStage on the scene that is already
    // running.
    void placeStage(StagePosition at, int gradeMax) {
        user()->setStageGradeMax(gradeMax);
        user()->setStageGrade(at.grade);
        user()->setStageLevel(at.level);
        scene_->drawStage();
    }
    // Reads the position back from the profile, so the tests compare what was stored and not what
    // the scene draws.
    static StagePosition stage() { return {user()->getStageGrade(), user()->getStageLevel()}; }
    // Battle time with the field kept empty, so that nothing strikes the wall.
    void advanceUnhurt(float seconds) {
        // Steps of at most half a second, so an enemy that appears is removed at the end of the
        // step it came in. The last step takes what is left.
        for (float left = seconds; left > 0; left -= 0.5f) {
            advance(std::min(0.5f, left));
            scene_->deleteAllEnemy();
        }
    }

    GameScene* scene_ = nullptr;
};

TEST_F(StageOptionsTest, ADefeatEndingStepsBackTenLevelsWithinTheGradeWhenTheOptionIsOn) {
    const struct {
        bool retreat;
        // Level 11 lands exactly on level 1 and level 5 is held there. Level 1 of grade 3 stays
        // put instead of dropping into grade 2.
        StagePosition from, to;
    } cases[] = {
        {true, {1, 50}, {1, 40}}, {true, {1, 11}, {1, 1}},     {true, {1, 5}, {1, 1}},
        {true, {3, 1}, {3, 1}},   {true, {2, 1000}, {2, 990}}, {false, {1, 50}, {1, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.retreat ? " retreating" : ""));
        user()->options.retreat = c.retreat;
        placeStage(c.from, 3);
        frames(1);
        // A blow this large stands for the fall of the wall in one hit.
        scene_->hitWall(1e15, {375, GameScene::kWallTop});
        advance(GameScene::kDefeatSeconds - 0.5f);
        EXPECT_EQ(stage(), c.from) << "the defeat has not ended yet";
        // Together with the wait above this ends 0.1 s past kDefeatSeconds.
        advance(0.6f);
        ASSERT_FALSE(scene_->getDiePopup()->isVisible());
        EXPECT_EQ(stage(), c.to);
        // The toast is expected even where the stage could not move, as at level 1 of grade 3. The
        // last row also needs the toast of the row before it to be gone.
        EXPECT_EQ(PopupMgr::Instance()->isToastPopup(), c.retreat) << "the step back is told";
    }
}

TEST_F(StageOptionsTest, AMinuteUnhurtAtOneLevelStepsUpOneWhenTheOptionIsOn) {
    const struct {
        bool advance;
        StagePosition from;
        int gradeMax;
        // Level 1000 of grade 1 goes on to level 1 of grade 2 because gradeMax is 2. With grade 2
        // itself the highest open one, the same level stays.
        StagePosition to;
    } cases[] = {
        {true, {1, 5}, 1, {1, 6}},
        {true, {1, 1000}, 2, {2, 1}},
        {true, {2, 1000}, 2, {2, 1000}},  // the top of the open grades: the stage clear takes over
        {false, {1, 5}, 1, {1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.advance ? " advancing" : ""));
        user()->options.advance = c.advance;
        placeStage(c.from, c.gradeMax);
        advanceUnhurt(GameScene::kAdvanceSeconds - 1);
        EXPECT_EQ(stage(), c.from);
        // The two stretches add up to half a second more than kAdvanceSeconds, enough for one step
        // and far from a second.
        advanceUnhurt(1.5f);
        EXPECT_EQ(stage(), c.to);
    }
}

TEST_F(StageOptionsTest, AHitOrAChangeOfLevelStartsTheMinuteAgain) {
    user()->options.advance = true;
    placeStage({1, 5}, 1);
    advanceUnhurt(GameScene::kAdvanceSeconds - 5);
    // One point of damage is enough to restart the count. Without that, the stretches before and
    // after it would together pass kAdvanceSeconds.
    scene_->hitWall(1, {375, GameScene::kWallTop});
    advanceUnhurt(GameScene::kAdvanceSeconds - 5);
    EXPECT_EQ(stage(), (StagePosition{1, 5})) << "the hit started the count again";
    placeStage({1, 7}, 1);
    // The count had five seconds to go when the level changed, so ten more would step up if it
    // were carried over.
    advanceUnhurt(10);
    EXPECT_EQ(stage(), (StagePosition{1, 7})) << "a new level starts its own minute";
    advanceUnhurt(GameScene::kAdvanceSeconds - 10 + 1);
    EXPECT_EQ(stage(), (StagePosition{1, 8}));
}

TEST_F(StageOptionsTest, TheFirstDefeatExplainsTheArrowsAndOffersTheRetreatUntilAnswered) {
    // Reaches a button by its tags through the box of the popup. The cast is unchecked, so the
    // popup must be showing and the tags must lead to a KvButtonItem.
    const auto defaultButton = [](int tag) {
        eng::Node* box = PopupMgr::Instance()->getDefaultLayer()->getChildByTag(100);
        return static_cast<KvButtonItem*>(box->getChildByTag(1003)->getChildByTag(tag));
    };
    const auto defeat = [this] {
        frames(1);
        scene_->hitWall(1e15, {375, GameScene::kWallTop});
        frames(1);
    };
    for (const int answer : {PopupMgr::kDefaultConfirmTag, PopupMgr::kDefaultCancelTag}) {
        SCOPED_TRACE(answer == PopupMgr::kDefaultConfirmTag ? "yes" : "no");
        // Hints and option outlive a pass of the loop, so both are put back before the second
        // answer is tried.
        user()->hints = FirstRunHints();
        user()->options.retreat = false;
        defeat();
        ASSERT_TRUE(PopupMgr::Instance()->isDefaultPopup());
        PopupMgr::Instance()->onClick_DefaultPopup(defaultButton(answer));
        EXPECT_EQ(user()->options.retreat, answer == PopupMgr::kDefaultConfirmTag);
        advance(GameScene::kDefeatSeconds + 0.5f);
        ASSERT_FALSE(scene_->getDiePopup()->isVisible());

        // Switched off again after a "yes", so that the missing question is owed to the earlier
        // answer and not to the option being on.
        user()->options.retreat = false;
        defeat();
        EXPECT_FALSE(PopupMgr::Instance()->isDefaultPopup()) << "answered once, asked no more";
        advance(GameScene::kDefeatSeconds + 0.5f);
        frames(1);
        // Reading the profile again drops what is held in memory, so the flag must have been
        // saved.
        user()->loadData();
        EXPECT_TRUE(user()->hints.defeatAnswered) << "kept in the profile";
    }

    // A question left unanswered comes again at the next defeat.
    user()->hints = FirstRunHints();
    defeat();
    ASSERT_TRUE(PopupMgr::Instance()->isDefaultPopup());
    // Hiding the popup goes past onClick_DefaultPopup, so no answer is recorded.
    PopupMgr::Instance()->hideDefaultPopup();
    advance(GameScene::kDefeatSeconds + 0.5f);
    defeat();
    EXPECT_TRUE(PopupMgr::Instance()->isDefaultPopup());
}
