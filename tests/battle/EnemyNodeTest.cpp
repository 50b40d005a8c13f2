// The enemy unit on the real scene: set-up by stage, walking and striking, critical hits, part effects
// and their icons, death with its drops, kill missions and removal.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BattleUnitsFixture.h"
#include "catalogue/InfoEnemy.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "ui/KvUtil.h"

namespace {

using EnemyNodeTest = BattleUnitsTest;

// The level handed to getMaxHp folds the grade in as (grade - 1) * 1000 + level: grade 2 at level
// 10 gives 1010, and grade 3 at level 999 gives 2999. The stage mode alone sets the scale, and it
// is also passed to the health formula, so expected health has to be asked for with all three
// values.
TEST_F(EnemyNodeTest, SetUpTakesTheStagePositionAndMode) {
    struct Case {
        StageMode mode;
        int grade, level;
        float scale;
        int enemyLevel;
    };
    for (const Case& c : {Case{STAGE_MODE_FEW, 1, 1, 2.0f, 1}, Case{STAGE_MODE_NORMAL, 2, 10, 1.0f, 1010},
                          Case{STAGE_MODE_MANY, 3, 999, 0.8f, 2999}}) {
        EnemyNode* enemy = addEnemy(4, {375, 1000}, c.mode, c.grade, c.level);
        EXPECT_EQ(enemy->getState(), EnemyNode::Idle);
        EXPECT_FLOAT_EQ(enemy->getScale(), c.scale);
        EXPECT_EQ(enemy->getEnemyLevel(), c.enemyLevel);
        EXPECT_EQ(enemy->getEnemyGrade(), c.grade);
        EXPECT_DOUBLE_EQ(enemy->getMaxHp(), enemy->getInfo()->getMaxHp(c.grade, c.enemyLevel, c.mode));
        EXPECT_DOUBLE_EQ(enemy->getHp(), enemy->getMaxHp());
        // The jitter is zero or negative, so it can only shorten an enemy's range, by at most 10.
        EXPECT_GE(enemy->getRangeJitter(), -10);
        EXPECT_LE(enemy->getRangeJitter(), 0);
        EXPECT_FALSE(enemy->getHpBar()->isVisible());
    }
}

TEST_F(EnemyNodeTest, StaysInsideTheFieldHorizontally) {
    EnemyNode* left = addEnemy(1, {0, 1000});
    EnemyNode* right = addEnemy(1, {5000, 1000});
    // The positions are read after one frame. Each enemy is held half its own width inside the
    // field's edge, so its whole body stays in and not just its centre.
    frames(1);
    const float half = left->getContentSize().width * 0.5f;
    EXPECT_FLOAT_EQ(left->getPositionX(), half);
    EXPECT_FLOAT_EQ(right->getPositionX(), scene_->getField()->getContentSize().width - half);
}

TEST_F(EnemyNodeTest, WalksToItsRangeThenStrikesAtItsInterval) {
    EnemyNode* enemy = addEnemy(1, {375, 208 + 150});
    const double power = enemy->getInfo()->getPower(1, 1, STAGE_MODE_NORMAL);
    const double full = wallHp();
    // The bound of 600 frames, ten seconds at 60 a second, ends the loop even if the enemy never
    // arrives. The frame that brings it into range still leaves it in Move; the switch to Idle
    // comes on the frame after, hence the extra frame below.
    for (int i = 0; i < 600 && !enemy->isAttackRange(); ++i) {
        frames(1);
        EXPECT_EQ(enemy->getState(), EnemyNode::Move);
    }
    frames(1);
    ASSERT_EQ(enemy->getState(), EnemyNode::Idle);
    EXPECT_LE(enemy->getPositionY() - 208, enemy->getInfo()->getRange() + enemy->getRangeJitter());
    EXPECT_GE(enemy->getPositionY(), 208);

    // It waits out its delay, then the attack animation (two frames of 0.1 s) ends in the strike.
    advance(enemy->getInfo()->getDelay() - 0.05f);
    EXPECT_DOUBLE_EQ(wallHp(), full);
    // Of these 0.4 s, 0.05 s use up the rest of the delay and 0.2 s play the animation, so the
    // strike lands at about 0.25 s. The time left is too short for a second one.
    advance(0.4f);
    EXPECT_DOUBLE_EQ(wallHp(), full - power);
    EXPECT_EQ(enemy->getState(), EnemyNode::Idle);
    // A low value shows that the wait started over for this attack and did not carry on from the
    // earlier one.
    EXPECT_LT(enemy->getCurrentDelay(), 0.4f);
}

TEST_F(EnemyNodeTest, ThrownShotsCarryTheWeakeningButMeleeStrikesIgnoreIt) {
    struct Case {
        int kind;
        bool weakened;
        bool throws;
    };
    for (const Case& c :
         {Case{1, false, false}, Case{1, true, false}, Case{11, false, true}, Case{11, true, true}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.weakened ? " weakened" : ""));
        // An enemy left from the case before would go on hitting the wall and spoil the difference
        // measured below.
        scene_->deleteAllEnemy();
        EnemyNode* enemy = addEnemy(c.kind, {375, 208});
        // With the delay already used up and the enemy standing at the wall, the next frame starts
        // the attack.
        enemy->setCurrentDelay(enemy->getInfo()->getDelay());
        frames(1);
        ASSERT_EQ(enemy->getState(), EnemyNode::Attack);
        // The weakening arrives when the attack has already begun, so a thrown shot has to take it
        // up as it is released.
        if (c.weakened) enemy->applyEffect(PART_WEAKEN, 0.7f, 0, 0);
        const double before = wallHp();
        const std::size_t shots = scene_->throwObjects.size();
        // The two animation frames of 0.1 s end here, which releases the shot; the further 0.1 s
        // below gives it time to reach the wall. A melee enemy has struck by now.
        advance(0.2f);
        if (c.throws) {
            ASSERT_EQ(scene_->throwObjects.size(), shots + 1);
            const ThrowObject* shot = scene_->throwObjects.back();
            EXPECT_EQ(shot->getAmmoNode(), nullptr);
            EXPECT_EQ(shot->getSplashPreview(), nullptr);
            EXPECT_EQ(shot->getTailParticle(), nullptr);
        }
        advance(0.1f);
        const double power = enemy->getInfo()->getPower(1, 1, STAGE_MODE_NORMAL);
        const double expected = c.weakened && c.throws ? power * 0.7f : power;
        // The wall holds about 1e12, where neighbouring doubles lie roughly 0.0001 apart, so a
        // small loss taken as a difference cannot be exact.
        EXPECT_NEAR(before - wallHp(), expected, 0.01);
    }
}

TEST_F(EnemyNodeTest, AHitFlashesTheBodyAndShowsTheBarForThreeAndAHalfSeconds) {
    EnemyNode* enemy = addEnemy(10, {375, 1200}, STAGE_MODE_FEW, 5, 1000);
    enemy->hit(nullptr, 1, 0);
    EXPECT_TRUE(enemy->getHpBar()->isVisible());
    EXPECT_EQ(enemy->getHpBar()->getOpacity(), 255);
    EXPECT_EQ(enemy->getBody()->getColor(), eng::Color3B(0, 0, 0));
    // The flash rises from black to nearly white in 0.1 s and is back to black 0.1 s later.
    advance(0.1f);
    EXPECT_GE(enemy->getBody()->getColor().r, 240);
    advance(0.1f);
    EXPECT_EQ(enemy->getBody()->getColor(), eng::Color3B(0, 0, 0));

    // This brings the time since the hit to 2.9 s, just inside the 3 s at full opacity. The fade
    // then takes 0.5 s: at 3.25 s it is half done, near 127, and at 3.6 s the bar is hidden.
    advance(2.7f);
    EXPECT_EQ(enemy->getHpBar()->getOpacity(), 255);
    advance(0.35f);
    EXPECT_NEAR(enemy->getHpBar()->getOpacity(), 127, 12);
    EXPECT_TRUE(enemy->getHpBar()->isVisible());
    advance(0.35f);
    EXPECT_FALSE(enemy->getHpBar()->isVisible());

    // The latest hit counts from its own time; a killing one fades the bar out over 0.5 s.
    enemy->hit(nullptr, 1, 0);
    advance(2.0f);
    enemy->hit(nullptr, 1, 0);
    // Five seconds after the first of these two hits its bar would be long gone; full opacity here
    // shows that the second hit restarted the time.
    advance(3.0f);
    EXPECT_EQ(enemy->getHpBar()->getOpacity(), 255);
    enemy->hit(nullptr, enemy->getHp(), 0);
    advance(0.25f);
    EXPECT_LT(enemy->getHpBar()->getOpacity(), 160);
    advance(0.3f);
    EXPECT_FALSE(enemy->getHpBar()->isVisible());
}

TEST_F(EnemyNodeTest, CalmerEffectsDropTheHitFlashAndLargerNumbersGrowTheFloatingNumbers) {
    user()->options.calmEffects = true;
    EnemyNode* enemy = addEnemy(10, {375, 1200}, STAGE_MODE_FEW, 5, 1000);
    enemy->hit(nullptr, 1, 0);
    // Steps of 0.05 s cover the 0.2 s a flash would last and include its peak at 0.1 s.
    for (int step = 0; step < 4; ++step) {
        advance(0.05f);
        EXPECT_EQ(enemy->getBody()->getColor(), eng::Color3B(0, 0, 0)) << "no white flash";
    }
    EXPECT_TRUE(enemy->getHpBar()->isVisible()) << "the hit still shows";

    const auto wallNumberHeight = [this] {
        // The wall number has no accessor used here, so it is found by its text among the field's
        // direct children.
        scene_->hitWall(1, {375, GameScene::kWallTop});
        float tallest = 0;
        for (eng::Node* child : scene_->getField()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child);
                label && label->isVisible() && label->getString() == "-1")
                tallest = std::max(tallest, label->getContentSize().height);
        advance(1.5f);
        return tallest;
    };
    const float normal = wallNumberHeight();
    user()->options.largeNumbers = true;
    EXPECT_NEAR(wallNumberHeight(), normal * 1.25f, normal * 0.05f);
    user()->setGoods(GOODS_RUBY, 40, false);
    // The counter is redrawn after the option changes and before its scale is read.
    scene_->drawGoods();
    EXPECT_FLOAT_EQ(scene_->getGoodsLabel(GOODS_RUBY)->getScale(), 1.25f);
    // The options belong to the shared UserInfo instance, so they go back to their defaults before
    // another test uses it.
    user()->options = PlayerOptions();
}

TEST_F(EnemyNodeTest, CriticalHitsFollowTheWeaponsChanceAndDamage) {
    AmmoNode* pistol = arm(1, 1, {{PART_CRITICAL_DAMAGE, 1}});
    const float criticalDamage = pistol->getCriticalDmg(true);
    // A critical hit must be clearly larger than a plain one, because the loop tells them apart
    // only by whether a hit of 1 took more than 1.0001.
    ASSERT_GT(criticalDamage, 1.5f);
    EnemyNode* enemy = addEnemy(10, {375, 1200}, STAGE_MODE_FEW, 5, 1000);
    int criticals = 0;
    constexpr int kHits = 4000;
    for (int i = 0; i < kHits; ++i) {
        const double before = enemy->getHp();
        enemy->hit(pistol, 1, 0);
        const double taken = before - enemy->getHp();
        if (taken > 1.0001) {
            ++criticals;
            ASSERT_NEAR(taken, criticalDamage, 1e-5);
        } else {
            ASSERT_DOUBLE_EQ(taken, 1);
        }
    }
    ASSERT_TRUE(enemy->isValid());
    // Chance 0.2 against a roll in [0.01, 1): (0.2 - 0.01) / 0.99 of the hits, within four deviations.
    const double expected = kHits * 0.19 / 0.99;
    // This is about 768 criticals in 4000 hits, give or take 111. The square root of the expected
    // count is slightly more than the true binomial deviation, so the band errs on the wide side.
    EXPECT_NEAR(criticals, expected, 4 * std::sqrt(expected));
}

TEST_F(EnemyNodeTest, DamageNumbersShowForTheHitsOfTheSelectedSlotOnly) {
    AmmoNode* pistol = arm(2, AMMO_PISTOL);
    EnemyNode* enemy = addEnemy(10, {375, 1000}, STAGE_MODE_FEW, 5, 1000);
    eng::Label* number = scene_->getDmgLabel();
    // Slot 2 is armed but the set-up left no slot selected, so neither this hit nor one without a
    // weapon may show a number.
    enemy->hit(pistol, 1234, 0);
    enemy->hit(nullptr, 1234, 0);
    EXPECT_FALSE(number->isVisible());

    select(2);
    const double before = enemy->getHp();
    enemy->hit(pistol, 1234, 0);
    ASSERT_TRUE(number->isVisible());
    // The expected text comes from the health really lost, not from 1234, since a critical hit
    // takes more.
    std::string taken = KvUtil::ToString(before - enemy->getHp());
    KvUtil::ConvertToShort(taken);
    EXPECT_EQ(number->getString(), "-" + taken);
    EXPECT_FLOAT_EQ(number->getPositionX(), 375);
    EXPECT_FLOAT_EQ(number->getPositionY(), 1000 + enemy->getContentSize().height * 0.5f);
    EXPECT_EQ(number->getColor(), eng::Color3B(255, 0, 0));
}

TEST_F(EnemyNodeTest, EffectsActAsTheirKindForOneSecond) {
    struct Case {
        int kind;
        float value;
        float walkedShare;
    };
    // An enemy without effects gives the distance walked in 0.5 s, against which the affected ones
    // are measured.
    EnemyNode* plain = addEnemy(1, {200, 1000});
    const float start = plain->getPositionY();
    advance(0.5f);
    const float walked = start - plain->getPositionY();
    ASSERT_GT(walked, 10);

    for (const Case& c : {Case{PART_STUN, 1, 0}, Case{PART_STOP, 1, 0}, Case{PART_SLOW, 0.6f, 0.6f}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // The set-up left the generator at this same seed just before the plain enemy was spawned.
        // Seeding again gives this enemy the same rolls, so that their walks can be compared.
        eng::Random::seed(kSeed);
        EnemyNode* enemy = addEnemy(1, {500, 1000});
        frames(1);
        enemy->applyEffect(c.kind, c.value, 0, 0);
        EXPECT_TRUE(enemy->isEffect(c.kind));
        EXPECT_TRUE(enemy->getEffectIcon(c.kind)->isVisible());
        // Stun and stop both halt the walk, but only stun also freezes the body's animation.
        EXPECT_EQ(enemy->getBody()->isPaused(), c.kind == PART_STUN);
        const float before = enemy->getPositionY();
        advance(0.5f);
        // The value of a slow is the share of speed that is kept: at 0.6, an enemy that would walk
        // 20 covers 12.
        EXPECT_NEAR(before - enemy->getPositionY(), walked * c.walkedShare, walked * 0.05f);
        // Now 1.05 s have passed since the effect was applied, just beyond its one second.
        advance(0.55f);
        EXPECT_FALSE(enemy->isEffect(c.kind));
        EXPECT_FALSE(enemy->getEffectIcon(c.kind)->isVisible());
        EXPECT_FALSE(enemy->getBody()->isPaused());
        const float after = enemy->getPositionY();
        advance(0.5f);
        EXPECT_NEAR(after - enemy->getPositionY(), walked, walked * 0.05f);
    }
}

TEST_F(EnemyNodeTest, AStunHoldsAnAttackInProgressUntilItEnds) {
    EnemyNode* enemy = addEnemy(1, {375, 208});
    enemy->setCurrentDelay(enemy->getInfo()->getDelay());
    frames(1);
    ASSERT_EQ(enemy->getState(), EnemyNode::Attack);
    enemy->applyEffect(PART_STUN, 1, 0, 0);
    const double before = wallHp();
    // Unstunned, the strike would have come after 0.2 s. The attack is held rather than cancelled,
    // so once the stun ends at 1 s the rest of the animation plays and the strike lands before 1.3
    // s.
    advance(0.9f);
    EXPECT_DOUBLE_EQ(wallHp(), before);
    EXPECT_EQ(enemy->getState(), EnemyNode::Attack);
    advance(0.4f);
    EXPECT_LT(wallHp(), before);
    EXPECT_EQ(enemy->getState(), EnemyNode::Idle);
}

TEST_F(EnemyNodeTest, PushBackMovesAlongTheHitsHeading) {
    EnemyNode* enemy = addEnemy(1, {375, 1000});
    // Stopping the enemy keeps its own walk out of the measurement, so the change in height is the
    // push alone: 30 up the field from 1000, finished within 0.15 s.
    enemy->applyEffect(PART_STOP, 1, 0, 0);
    enemy->applyEffect(PART_PUSH, 30, 0, 0);
    advance(0.15f);
    EXPECT_NEAR(enemy->getPositionY(), 1030, 0.01);
    EXPECT_EQ(enemy->getEffect(PART_PUSH), nullptr);
}

TEST_F(EnemyNodeTest, IconsStackWithTheNewestLeftmost) {
    EnemyNode* enemy = addEnemy(1, {375, 1000});
    enemy->applyEffect(PART_SLOW, 0.6f, 0, 0);
    enemy->applyEffect(PART_STUN, 1, 0, 0);
    // Applying slow again moves its icon back to the front and adds no second one: slow returns to
    // 0 and stun shifts to 13. Icons of effects that are not active wait hidden at 39.
    enemy->applyEffect(PART_SLOW, 0.6f, 0, 0);
    EXPECT_FLOAT_EQ(enemy->getEffectIcon(PART_SLOW)->getPositionX(), 0);
    EXPECT_FLOAT_EQ(enemy->getEffectIcon(PART_STUN)->getPositionX(), 13);
    EXPECT_FLOAT_EQ(enemy->getEffectIcon(PART_STOP)->getPositionX(), 39);
    EXPECT_FALSE(enemy->getEffectIcon(PART_STOP)->isVisible());
    EXPECT_FLOAT_EQ(enemy->getEffectIcon(PART_WEAKEN)->getPositionX(), 39);
}

TEST_F(EnemyNodeTest, HitsRollTheWeaponsEffectParts) {
    AmmoNode* ammo = arm(1, 1, {{PART_SLOW, 1}});
    const float chance = ammo->getFindPartProb(PART_SLOW);
    ASSERT_GT(chance, 0);
    EnemyNode* enemy = addEnemy(10, {375, 1200}, STAGE_MODE_FEW, 5, 1000);
    int applied = 0;
    constexpr int kHits = 2000;
    for (int i = 0; i < kHits; ++i) {
        enemy->hit(ammo, 1, 0);
        if (enemy->isEffect(PART_SLOW)) {
            ++applied;
            EXPECT_FLOAT_EQ(enemy->getEffect(PART_SLOW)->getValue(), ammo->getFindPartValue(PART_SLOW));
            // No frames run in this loop, so an effect would never time out by itself. Ending it
            // here makes the next isEffect answer for the next hit's roll alone.
            enemy->getEffect(PART_SLOW)->setTime(0);
        }
        ASSERT_FALSE(enemy->isEffect(PART_STUN));
    }
    // Chance p against a roll in [0.001, 1).
    const double expected = kHits * (chance - 0.001) / 0.999;
    // For example, a chance of 0.2 would give about 398 of the 2000 hits, give or take 80.
    EXPECT_NEAR(applied, expected, 4 * std::sqrt(expected));
}

TEST_F(EnemyNodeTest, AStunnedEnemyThatDiesFinishesDyingAndIsRemoved) {
    EnemyNode* enemy = addEnemy(1, {375, 1000});
    enemy->applyEffect(PART_STUN, 1, 0, 0);
    enemy->applyEffect(PART_SLOW, 0.5f, 0, 0);
    enemy->hit(nullptr, enemy->getHp() + 1, 0);
    EXPECT_EQ(enemy->getState(), EnemyNode::Die);
    EXPECT_FALSE(enemy->isValid());
    // Death clears the effects at once and lets the body run again, without waiting for the stun
    // to time out.
    EXPECT_FALSE(enemy->getBody()->isPaused());
    EXPECT_FALSE(enemy->isEffect(PART_STUN));
    EXPECT_FALSE(enemy->getEffectIcon(PART_STUN)->isVisible());
    EXPECT_FALSE(enemy->getEffectIcon(PART_SLOW)->isVisible());
    frames(1);
    EXPECT_FALSE(enemy->getBody()->isVisible());

    // Later hits change nothing.
    const double hp = enemy->getHp();
    enemy->hit(nullptr, 5, 0);
    EXPECT_DOUBLE_EQ(enemy->getHp(), hp);

    // With the single frame above this makes about 4.92 s since death; the next 0.2 s pass the
    // five-second mark at which the enemy becomes Removed.
    advance(4.9f);
    EXPECT_EQ(enemy->getState(), EnemyNode::Die);
    advance(0.2f);
    EXPECT_EQ(enemy->getState(), EnemyNode::Removed);
    // deleteEnemy takes the enemy out of the scene's list and off its parent, so this reference
    // keeps it alive for the checks that follow. The scene's own loop is stopped, so the test has
    // to call deleteEnemy itself.
    eng::RefPtr<EnemyNode> held(enemy);
    scene_->deleteEnemy();
    EXPECT_FALSE(scene_->enemies.contains(enemy));
    EXPECT_EQ(enemy->getParent(), nullptr);
}

TEST_F(EnemyNodeTest, DropsReachTheCountersWhenTheyLandAndTheKillIsCountedOnce) {
    struct Case {
        StageMode mode;
        int mission;
    };
    for (const Case& c : {Case{STAGE_MODE_NORMAL, MISSION_KILL_NORMAL},
                          Case{STAGE_MODE_FEW, MISSION_KILL_FEW}, Case{STAGE_MODE_MANY, MISSION_KILL_MANY}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        UserInfo* user = UserInfo::Instance();
        EnemyNode* enemy = addEnemy(3, {375, 1000}, c.mode, 2, 40);
        const double gold = user->getGoods(GOODS_GOLD);
        const double kills = user->getMissionCount(c.mission);
        enemy->hit(nullptr, enemy->getHp(), 0);
        // A hit on an enemy that is already dying must not count a second kill.
        enemy->hit(nullptr, 100, 0);
        EXPECT_DOUBLE_EQ(user->getMissionCount(c.mission), kills + 1);

        // The gold is still on its way at 1.1 s and is credited by 1.4 s.
        advance(1.1f);
        EXPECT_DOUBLE_EQ(user->getGoods(GOODS_GOLD), gold);
        advance(0.3f);
        // Goods are held as whole numbers.
        const double dropped = GameMgr::GetEnemyGoldRate(2, 1040, c.mode) * 100;
        // The 1040 is the enemy level for grade 2 at level 40. Rounding to whole goods can shift
        // the sum by up to a half, which the tolerance allows.
        EXPECT_NEAR(user->getGoods(GOODS_GOLD), gold + dropped, 0.5);
        const double credited = user->getGoods(GOODS_GOLD);
        // The enemy is still dying during these two seconds, and neither its gold nor its kill may
        // be credited again.
        advance(2.0f);
        EXPECT_DOUBLE_EQ(user->getGoods(GOODS_GOLD), credited);
        EXPECT_DOUBLE_EQ(user->getMissionCount(c.mission), kills + 1);
    }
}

TEST_F(EnemyNodeTest, DropCountTakesWholeChancesForSure) {
    struct Case {
        float probability, roll;
        int count;
    };
    for (const Case& c :
         {Case{2.3f, 0.29f, 3}, Case{2.3f, 0.31f, 2}, Case{0.5f, 0.49f, 1}, Case{0.5f, 0.51f, 0},
          Case{1.0f, 0.99f, 1}, Case{0.0f, 0.5f, 0}, Case{3.0f, 0.5f, 3}}) {
        // The whole part of the probability always drops, and the fraction adds one more if the
        // roll is below it: 2.3 gives 3 at a roll of 0.29 but 2 at 0.31. The roll is passed in, so
        // these cases do not depend on the generator.
        EXPECT_EQ(EnemyNode::dropCount(c.probability, c.roll), c.count) << c.probability << " " << c.roll;
    }
}

}  // namespace
