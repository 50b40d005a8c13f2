// The battle rules of the game scene on the headless director: loop timers, spawning, the range
// query, the wall, defeat and recovery, stage stepping, held arrows, stage clear and the back key.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BattleTestFixture.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/ThrowObject.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoWall.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"
#include "engine/text/Label.h"
#include "profile/KvEncrypt.h"
#include "ui/KvButtonItem.h"
#include "ui/KvLayerColor.h"
#include "ui/KvUtil.h"
#include "ui/PopupBase.h"
#include "ui/PopupMgr.h"

namespace {

// The profile keeps the wall's hit points in KvEncrypt's encoded form, so a test has to decode
// them before comparing amounts.
double wallHp() {
    return KvEncrypt::SimpleDecrypt(UserInfo::Instance()->wallHp);
}

// The maximum is the value of the WALL_MAX_HP upgrade at its current level, looked up afresh on
// each call rather than kept by the fixture.
double wallMax() {
    const InfoWall* wall = UserInfo::Instance()->getWall(WALL_MAX_HP);
    return wall->getValue(wall->getLevel());
}

// Encodes and stores the amount without going through hitWall or healWall: nothing is clamped
// here, and no label, redraw or defeat is triggered by this helper. Storing 0 this way is
// therefore not a defeat.
void setWallHp(double hp) {
    UserInfo::Instance()->wallHp = KvEncrypt::SimpleEncrypt(hp);
}

// The visible damage-pool labels' texts.
std::vector<std::string> shownNumbers(GameScene* scene) {
    std::vector<std::string> texts;
    for (eng::Node* child : scene->getField()->getChildren()) {
        auto* label = dynamic_cast<eng::Label*>(child);
        // The labels of hits and heals are told from other labels on the field by their z-order of
        // 500. If the scene gave them another order, this list would come back empty. Hidden
        // labels are skipped, and the texts keep the order of the field's children.
        if (label && label->isVisible() && label->getLocalZOrder() == 500)
            texts.push_back(label->getString());
    }
    return texts;
}

}  // namespace

class GameSceneRulesTest : public BattleTest {
protected:
    // The base fixture is set up first because startScene comes from it. A failed ASSERT here
    // keeps the test body from running on a null scene. No frame is run yet, so a test that needs
    // the first frame's work asks for it with frames(1).
    void SetUp() override {
        BattleTest::SetUp();
        scene_ = startScene();
        ASSERT_NE(scene_, nullptr);
    }

    // An enemy of kind 1 placed at `at` in the field and listed, as the spawner does.
    EnemyNode* placeEnemy(const eng::Vec2& at) {
        // Field and list are separate: the field's children hold the node in the scene tree, while
        // spawning, deletion and the range query are checked through `enemies`. An enemy missing
        // from either would not behave like a spawned one.
        EnemyNode* enemy = EnemyNode::create();
        enemy->setPosition(at);
        scene_->getField()->addChild(enemy, 100);
        scene_->enemies.pushBack(enemy);
        enemy->setEnemyData(static_cast<E_Enemy>(1), 1, 1, STAGE_MODE_NORMAL);
        return enemy;
    }

    // A plain pointer that holds no reference: it may be used only while the scene lives.
    GameScene* scene_ = nullptr;
};

TEST_F(GameSceneRulesTest, FirstFrameSpawnsAndTheSpawnTickFollowsTheStageModeInterval) {
    frames(1);
    // The first enemy comes with the first frame, without waiting for a full interval.
    EXPECT_EQ(scene_->enemies.size(), 1u);
    // Mode 1 spawns once a second; a frame of 0.5 s does not reach the next tick.
    frames(1, 0.5f);
    EXPECT_EQ(scene_->enemies.size(), 1u);
    // The two half seconds add up to the one-second interval, so this frame brings the second
    // enemy.
    frames(1, 0.5f);
    EXPECT_EQ(scene_->enemies.size(), 2u);
    for (EnemyNode* enemy : scene_->enemies) {
        EXPECT_GE(enemy->getPositionX(), 50.0f);
        // The spawn range is half open: 50 is allowed, 700 is not.
        EXPECT_LT(enemy->getPositionX(), 700.0f);
        EXPECT_EQ(enemy->getParent(), scene_->getField());
    }
}

TEST_F(GameSceneRulesTest, SpawningStopsAboveFiveHundredListedEnemiesAndRemovedOnesLeaveAtTheNextTick) {
    // The bound is checked from both sides: with 500 listed createEnemy adds none, and with 499,
    // after one has been deleted, it adds one and stops at 500 again.
    for (int i = 0; i < 500; ++i)
        placeEnemy({375, 1000});
    scene_->createEnemy();
    EXPECT_EQ(scene_->enemies.size(), 500u);

    EnemyNode* gone = scene_->enemies.at(3);
    // The Removed state only marks the enemy. It stays in the list and on the field until
    // deleteEnemy takes it out of both.
    gone->changeAnimation(EnemyNode::Removed, true);
    // Holds the enemy past deleteEnemy, which takes it off the list and the field. Without this
    // reference, getParent() below could read a freed object.
    eng::RefPtr<EnemyNode> held = gone;
    scene_->deleteEnemy();
    EXPECT_EQ(scene_->enemies.size(), 499u);
    EXPECT_FALSE(scene_->enemies.contains(gone));
    EXPECT_EQ(gone->getParent(), nullptr);
    scene_->createEnemy();
    EXPECT_EQ(scene_->enemies.size(), 500u);
}

TEST_F(GameSceneRulesTest, RemovedEnemiesAreNoLongerAnyWeaponsTarget) {
    EnemyNode* enemy = placeEnemy({375, 600});
    AmmoNode* slot = scene_->getAmmoNode(2);
    // The target is set by hand, so the test does not depend on how a weapon chooses one. After
    // deleteEnemy the slot must not keep the pointer, as the enemy may be gone; that is why only
    // the slot is asked below, not the enemy.
    slot->setTarget(enemy);
    enemy->changeAnimation(EnemyNode::Removed, true);
    scene_->deleteEnemy();
    EXPECT_EQ(slot->getTarget(), nullptr);
}

TEST_F(GameSceneRulesTest, RangeQueryTakesTheSectorAroundTheHeadingAndKeepsListOrder) {
    const eng::Vec2 origin{375, 400};
    // One enemy every 15 degrees, just inside 100; sector bounds fall between them except on the axes,
    // where headings are exact.
    std::vector<EnemyNode*> ring;
    // 24 enemies, at headings 0, 15 and so on up to 345. The distance is 99.9 rather than 100 so
    // that rounding in the computed positions cannot put one out of range.
    for (int heading = 0; heading < 360; heading += 15)
        ring.push_back(placeEnemy(KvUtil::GetPosition(origin, static_cast<float>(heading), 99.9f)));

    const struct {
        // Heading of the middle of the sector, in degrees.
        int angle;
        // The whole opening, half of it to each side: angle 45 with width 40 covers 25 to 65 and
        // so takes 30, 45 and 60.
        int width;
        // Expected headings in list order, not in order around the sector. Angle 350 with width
        // 100 runs from 300 through 0 to 40, yet 0, 15 and 30 come first because they were placed
        // first. With 180 and 180 both bounds, 90 and 270, count.
        std::vector<int> headings;
    } cases[] = {
        {0, 100, {0, 15, 30, 45, 315, 330, 345}},
        {180, 100, {135, 150, 165, 180, 195, 210, 225}},
        {350, 100, {0, 15, 30, 300, 315, 330, 345}},
        {45, 40, {30, 45, 60}},
        {180, 180, {90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 240, 255, 270}},
        {90, 0, {90}},
        {100, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> found;
        for (EnemyNode* enemy : scene_->getRangeInEnemy(origin, 100, c.angle, c.width)) {
            const int heading =
                static_cast<int>(std::lround(KvUtil::GetRotation(origin, enemy->getPosition())));
            // A heading a hair below 360 rounds to 360, which is the same direction as 0 in the
            // expected lists.
            found.push_back(heading % 360);
        }
        EXPECT_EQ(found, c.headings) << "angle " << c.angle << " width " << c.width;
    }
    // Width 360 ignores headings; exactly at the range counts, beyond it not; dead enemies never.
    EXPECT_EQ(scene_->getRangeInEnemy(origin, 100, 0, 360).size(), ring.size());
    // Straight above the origin, 500 - 400 = 100 away, with no rounding in the coordinates, so it
    // lies exactly on the range limit.
    EnemyNode* edge = placeEnemy({375, 500});
    EXPECT_TRUE(scene_->getRangeInEnemy(origin, 100, 0, 360).contains(edge));
    EXPECT_FALSE(scene_->getRangeInEnemy(origin, 99, 0, 360).contains(edge));
    // A dying enemy is still in the list here, since deleteEnemy has not run; the query itself has
    // to leave it out.
    ring[0]->changeAnimation(EnemyNode::Die, true);
    EXPECT_FALSE(scene_->getRangeInEnemy(origin, 100, 0, 360).contains(ring[0]));
}

TEST_F(GameSceneRulesTest, WallHitsCountAtLeastOneAndHealsShowTheAskedAmountUpToTheMaximum) {
    frames(1);
    const double max = wallMax();
    ASSERT_EQ(wallHp(), max);
    // Numbers already on the field are taken as the starting point, so the comparison at the end
    // sees just what this test added.
    const std::vector<std::string> before = shownNumbers(scene_);

    scene_->healWall(50);
    EXPECT_EQ(shownNumbers(scene_), before) << "a heal at full HP shows nothing";

    // Only 10 points are missing: the heal of 50 stops at the maximum, yet its label reads "+50",
    // the amount asked for.
    setWallHp(max - 10);
    scene_->healWall(50);
    EXPECT_EQ(wallHp(), max);
    // Damage of 0, and of -5 further down, each counts as 1. Without that floor a negative hit
    // would heal the wall.
    scene_->hitWall(0, {100, 300});
    EXPECT_EQ(wallHp(), max - 1);
    scene_->hitWall(-5, {100, 300});
    EXPECT_EQ(wallHp(), max - 2);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"+50", "-1", "-1"});
    EXPECT_EQ(shownNumbers(scene_), expected);
}

TEST_F(GameSceneRulesTest, TheWallHealsOnceASecondByItsHealAmount) {
    frames(1);
    const InfoWall* heal = user()->getWall(WALL_HEAL);
    const double amount = heal->getValue(heal->getLevel());
    // Ten heals short of full, so that the one heal expected below cannot be cut off by the
    // maximum.
    setWallHp(wallMax() - 10 * amount);
    frames(1, 0.5f);
    EXPECT_EQ(wallHp(), wallMax() - 10 * amount);
    // Completes the first second, and with it one heal: from ten amounts missing to nine.
    frames(1, 0.5f);
    EXPECT_DOUBLE_EQ(wallHp(), wallMax() - 9 * amount);
}

TEST_F(GameSceneRulesTest, WallLabelShowsHitPointsMaximumAndPercent) {
    frames(1);
    setWallHp(0);
    // setWallHp changes only the stored value, so the label has to be redrawn by hand.
    scene_->drawWallHp();
    const std::string max = KvUtil::ToString(wallMax());
    EXPECT_EQ(scene_->getWallHpLabel()->getString(), "0/" + max + " (0.0%)");
}

TEST_F(GameSceneRulesTest, DefeatFreezesTheFieldForTwentySecondsThenClearsItAndRestoresTheWall) {
    frames(1);
    // Placed below the spawn height on purpose: if this enemy survived the recovery, the check for
    // y above 1000 at the end would catch it.
    placeEnemy({375, 800});
    // A bullet on its way from y 300 to y 1200, so that the recovery has a flying object to clear.
    auto* shot = ThrowObject::create();
    scene_->getField()->addChild(shot, 200);
    shot->setPosition({375, 300});
    shot->setData(ThrowObject::Bullet, eng::Vec2{375, 1200});
    shot->setDamageData(1, 0, 0);
    shot->startAction(nullptr);
    ASSERT_FALSE(scene_->throwObjects.empty());

    // 100 more than the wall has left: the result is held at 0, not -100.
    scene_->hitWall(wallHp() + 100, {375, 208});
    EXPECT_EQ(wallHp(), 0);
    EXPECT_TRUE(scene_->getDiePopup()->isVisible());
    EXPECT_EQ(scene_->getDieCountLabel()->getString(), "20");
    EXPECT_TRUE(scene_->getField()->isPaused());

    const size_t enemies = scene_->enemies.size();
    const unsigned int clock = user()->getServerTime();
    // A little over one second, so that the sum of the frame times surely passes the tick. The
    // countdown goes from 20 to 19.
    advance(1.05f);
    EXPECT_EQ(user()->getServerTime(), clock + 1) << "the one-second tick runs on while defeated";
    EXPECT_EQ(scene_->getDieCountLabel()->getString(), "19");
    // 19.05 s since the defeat, the last second of the countdown: until it runs out there is
    // neither a heal nor a spawn.
    advance(18.0f);
    EXPECT_EQ(scene_->getDieCountLabel()->getString(), "1");
    EXPECT_EQ(wallHp(), 0) << "no heal while defeated";
    EXPECT_EQ(scene_->enemies.size(), enemies) << "no spawn while defeated";

    // At 20.05 s the countdown is over, and the scene recovers by itself without a button being
    // pressed.
    advance(1.0f);
    EXPECT_FALSE(scene_->getDiePopup()->isVisible());
    EXPECT_EQ(wallHp(), wallMax());
    EXPECT_TRUE(scene_->throwObjects.empty());
    EXPECT_FALSE(scene_->getField()->isPaused());
    // Only what spawned after recovery is on the field.
    for (EnemyNode* enemy : scene_->enemies)
        EXPECT_GT(enemy->getPositionY(), 1000.0f);
}

TEST_F(GameSceneRulesTest, AHitThatLeavesNoHitPointsIsADefeatAndOneThatLeavesOneIsNot) {
    struct Case {
        double left;  // HP the hit leaves, before the floor at 0
        bool defeat;
    };
    for (const Case& c : {Case{1, false}, Case{0, true}, Case{-100, true}}) {
        SCOPED_TRACE(testing::Message() << "leaves " << c.left);
        frames(1);
        const double hp = wallHp();
        // The damage is worked back from what should be left: for -100 it is hp + 100, and the
        // wall must stop at 0.
        scene_->hitWall(hp - c.left, {375, 208});
        EXPECT_EQ(wallHp(), std::max(0.0, c.left));
        EXPECT_EQ(scene_->getDiePopup()->isVisible(), c.defeat);
        EXPECT_EQ(scene_->getField()->isPaused(), c.defeat);
        // Ends the defeat, so the next case starts with the popup closed and the field running.
        if (c.defeat) scene_->hideDiePopup();
        setWallHp(wallMax());
    }
}

TEST_F(GameSceneRulesTest, OneSecondTickRunsAtMostOncePerFrameAndKeepsTheRemainder) {
    frames(1);
    user()->setServerTime(1000);
    user()->adRemain[1] = 10;
    // An item whose time is already 0 must stay at 0 and not count below it.
    user()->adRemain[2] = 0;
    // Long enough for two ticks, but one frame takes just one. The rest is paid out by the
    // following frames, even when they last 0 s: 2.5 leaves 1.5, then 0.5, which is too little for
    // a third.
    frames(1, 2.5f);
    EXPECT_EQ(user()->getServerTime(), 1001u);
    EXPECT_EQ(user()->adRemain[1], 9);
    EXPECT_EQ(user()->adRemain[2], 0);
    frames(1, 0.0f);
    EXPECT_EQ(user()->getServerTime(), 1002u) << "1.5 s were kept";
    frames(1, 0.0f);
    EXPECT_EQ(user()->getServerTime(), 1002u) << "0.5 s left";
}

TEST_F(GameSceneRulesTest, StageArrowsStepLevelsAndGradesAndAlwaysToast) {
    const struct {
        // Tag 1 steps down and tag 2 up. Stepping down from level 1 of grade 3 leads to level 1000
        // of grade 2. Stepping up from level 1000 opens level 1 of the next grade only if gradeMax
        // allows it; at either end the stage stays as it is.
        int tag;
        int level, grade, gradeMax;
        int wantLevel, wantGrade;
    } cases[] = {
        {1, 5, 1, 1, 4, 1},      {1, 1, 3, 3, 1000, 2}, {1, 1, 1, 1, 1, 1},
        {2, 999, 1, 2, 1000, 1}, {2, 1000, 1, 2, 1, 2}, {2, 1000, 2, 2, 1000, 2},
    };
    for (const auto& c : cases) {
        user()->setStageLevel(c.level);
        user()->setStageGrade(c.grade);
        user()->setStageGradeMax(c.gradeMax);
        KvButtonItem* arrow = scene_->getStageArrow(c.tag == 1 ? 0 : 1);
        scene_->onClick_Stage(arrow);
        EXPECT_EQ(user()->getStageLevel(), c.wantLevel) << c.tag << " from " << c.level << "/" << c.grade;
        EXPECT_EQ(user()->getStageGrade(), c.wantGrade) << c.tag << " from " << c.level << "/" << c.grade;
        EXPECT_TRUE(PopupMgr::Instance()->isToastPopup());
    }
}

TEST_F(GameSceneRulesTest, ArrowsHideAtTheEndsOfTheStageRange) {
    user()->setStageLevel(1);
    user()->setStageGrade(1);
    // Arrows 0 and 2 step down, 1 and 3 step up. At level 1 of grade 1 nothing lies below, so both
    // down arrows go.
    scene_->drawStage();
    EXPECT_FALSE(scene_->getStageArrow(0)->isVisible());
    EXPECT_FALSE(scene_->getStageArrow(2)->isVisible());
    EXPECT_TRUE(scene_->getStageArrow(1)->isVisible());

    user()->setStageLevel(1000);
    // With the highest opened grade equal to the current one, level 1000 is the upper end and both
    // up arrows go.
    user()->setStageGradeMax(1);
    scene_->drawStage();
    EXPECT_TRUE(scene_->getStageArrow(0)->isVisible());
    EXPECT_FALSE(scene_->getStageArrow(1)->isVisible());
    EXPECT_FALSE(scene_->getStageArrow(3)->isVisible());
}

TEST_F(GameSceneRulesTest, AHeldArrowRepeatsFasterAndFasterThenEveryFrame) {
    frames(1);
    user()->setStageLevel(1);
    user()->setStageGrade(1);
    user()->setStageGradeMax(1);
    // Presses the button directly, without a touch; the frames that follow drive the repeat.
    scene_->getStageArrow(1)->selected();
    std::vector<double> fired;
    int level = user()->getStageLevel();
    for (int frame = 1; frame <= 180; ++frame) {
        frames(1);
        if (user()->getStageLevel() != level) {
            fired.push_back(frame / 60.0);
            level = user()->getStageLevel();
        }
    }
    // Each wait is 0.05 s shorter than the one before: 0.5, then 0.45 (0.95 in total), then 0.4
    // (1.35), down to 0.05 at 2.75 s. The tolerance of one and a half frames covers steps that can
    // only fall on a frame.
    const double expected[] = {0.5, 0.95, 1.35, 1.7, 2.0, 2.25, 2.45, 2.6, 2.7, 2.75};
    // The check after the loop reads fired[10] and fired[11], so at least twelve steps are needed.
    ASSERT_GE(fired.size(), 12u);
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(fired[i], expected[i], 1.5 / 60.0) << "repeat " << i;
    EXPECT_NEAR(fired[11] - fired[10], 1 / 60.0, 1e-6) << "once per frame from then on";

    scene_->getStageArrow(1)->unselected();
    level = user()->getStageLevel();
    frames(20);
    EXPECT_EQ(user()->getStageLevel(), level) << "release resets the pace";
}

// A finger held still on an arrow (no moves) past the end of the stage range: the arrow hides at the
// end, and from then on neither its repeat nor the release steps again, so no further toasts pile up.
TEST_F(GameSceneRulesTest, AnArrowHeldStillPastTheEndOfTheRangeStopsStepping) {
    user()->hints.defeatAnswered = true;  // no first-defeat question over the die popup's arrows
    const struct {
        int arrow;
        int level, grade, gradeMax;
        int endLevel;
    } cases[] = {{0, 2, 1, 1, 1}, {1, 999, 2, 2, 1000}, {2, 2, 1, 1, 1}, {3, 999, 1, 1, 1000}};
    eng::Director* director = eng::Director::getInstance();
    for (const auto& c : cases) {
        user()->setStageLevel(c.level);
        user()->setStageGrade(c.grade);
        user()->setStageGradeMax(c.gradeMax);
        scene_->drawStage();
        const bool onDiePopup = c.arrow >= 2;
        // Arrows 2 and 3 sit on the die popup. It is shown directly, without a defeat, so no
        // countdown has to be dealt with here.
        if (onDiePopup) scene_->getDiePopup()->setVisible(true);
        frames(1);
        KvButtonItem* arrow = scene_->getStageArrow(c.arrow);
        // Touches are given in world coordinates, while the arrow's position is relative to its
        // parent.
        const eng::Vec2 at = arrow->getParent()->convertToWorldSpace(arrow->getPosition());
        director->injectTouch(eng::TouchPhase::Began, at);
        // Past the first repeat at 0.5 s but short of the second at 0.95 s: exactly one step,
        // which reaches the end.
        advance(0.6f);
        ASSERT_EQ(user()->getStageLevel(), c.endLevel) << "arrow " << c.arrow;
        EXPECT_FALSE(arrow->isVisible()) << "arrow " << c.arrow;
        advance(3.0f);  // the toast of the step that reached the end has gone by now
        EXPECT_FALSE(PopupMgr::Instance()->isToastPopup()) << "held, arrow " << c.arrow;
        director->injectTouch(eng::TouchPhase::Ended, at);
        frames(1);
        EXPECT_EQ(user()->getStageLevel(), c.endLevel) << "arrow " << c.arrow;
        EXPECT_FALSE(PopupMgr::Instance()->isToastPopup()) << "released, arrow " << c.arrow;
        if (onDiePopup) scene_->getDiePopup()->setVisible(false);
        advance(3.0f);
    }
}

TEST_F(GameSceneRulesTest, StageClearCountsDownTwoMinutesThenOpensTheNextGrade) {
    frames(1);
    user()->setStageGrade(4);
    user()->setStageGradeMax(4);
    user()->setStageLevel(999);
    // From 999 the step reaches the top of the opened range, as grade 4 is also gradeMax; this is
    // what shows the panel and starts the two minutes.
    scene_->onClick_Stage(scene_->getStageArrow(1));
    EXPECT_EQ(user()->getStageLevel(), 1000);
    ASSERT_TRUE(scene_->getStageCheckPopup()->isVisible());
    EXPECT_EQ(scene_->getStageClearTimeLabel()->getString(), "02:00");
    // Before it happens, the panel says what the unlock means: the next grade from its level 1.
    const std::string next = scene_->getStageClearNextLabel()->getString();
    EXPECT_NE(next.find(GameMgr::GetStageGradeName(5)), std::string::npos) << next;
    EXPECT_NE(next.find(" 1"), std::string::npos) << next;

    // Steps of 0.25 s add up without rounding error, so the label can be compared exactly at 60 s.
    advance(60.0f, 0.25f);
    EXPECT_EQ(scene_->getStageClearTimeLabel()->getString(), "01:00");
    // Stepping again at the top keeps the countdown going.
    scene_->onClick_Stage(scene_->getStageArrow(1));
    EXPECT_EQ(scene_->getStageClearTimeLabel()->getString(), "01:00");

    // One step of 0.25 s beyond the 120 s, to be surely past the end of the countdown.
    advance(60.25f, 0.25f);
    EXPECT_EQ(user()->getStageLevel(), 1);
    EXPECT_EQ(user()->getStageGrade(), 5);
    EXPECT_EQ(user()->getStageGradeMax(), 5);
    EXPECT_FALSE(scene_->getStageCheckPopup()->isVisible());
}

TEST_F(GameSceneRulesTest, LeavingTheTopStageHidesTheClearPanelAndReturningStartsAgain) {
    user()->setStageGradeMax(1);
    user()->setStageLevel(1000);
    scene_->drawStage();
    // 110 s would be left now. Coming back must give the full 120, so a paused countdown would be
    // noticed.
    advance(10.0f, 0.5f);
    scene_->onClick_Stage(scene_->getStageArrow(0));
    EXPECT_FALSE(scene_->getStageCheckPopup()->isVisible());
    scene_->onClick_Stage(scene_->getStageArrow(1));
    EXPECT_FLOAT_EQ(scene_->getStageClearTime(), 120.0f);
}

TEST_F(GameSceneRulesTest, BackKeyClosesTheDefaultPopupThenAsksToLeave) {
    frames(1);
    eng::Director* director = eng::Director::getInstance();
    director->injectKey(eng::KeyCode::KEY_BACK, true);
    director->injectKey(eng::KeyCode::KEY_BACK, false);
    frames(1);
    ASSERT_TRUE(PopupMgr::Instance()->isDefaultPopup()) << "the leave question";
    // The second press answers the question with staying: the popup closes and the director has
    // not ended.
    director->injectKey(eng::KeyCode::KEY_BACK, true);
    director->injectKey(eng::KeyCode::KEY_BACK, false);
    frames(1);
    EXPECT_FALSE(PopupMgr::Instance()->isDefaultPopup());
    EXPECT_FALSE(director->isEnded());
}
