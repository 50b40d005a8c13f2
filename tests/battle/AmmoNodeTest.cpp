// The weapon slot on the real scene: values with parts, what each of the ten weapons hits in a fixed
// arrangement of enemies, bursts, recoil, the selection displays and a target that leaves the field.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BattleUnitsFixture.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "ui/CellItem.h"
#include "ui/KvUtil.h"

namespace {

using AmmoNodeTest = BattleUnitsTest;

// Most tests arm the middle slot. Its bar stands at 75 + 150 * 2 = 375, which is kBar's x, so
// enemies can be placed relative to kBar.
constexpr int kSlot = 3;
const eng::Vec2 kBar(375, 208);

// The bars are 150 apart, from 75 for slot 1 to 675 for slot 5, all at height 208. The cell's user
// object leads from the slot's display back to its weapon node.
TEST_F(AmmoNodeTest, TheBarStandsOnTheWallAboveItsSlot) {
    for (int slot = 1; slot <= 5; ++slot) {
        AmmoNode* ammo = arm(slot, 1);
        EXPECT_EQ(ammo->getSlot(), slot);
        EXPECT_FLOAT_EQ(ammo->getDefaultBarPosition().x, 75 + 150.0f * static_cast<float>(slot - 1));
        EXPECT_FLOAT_EQ(ammo->getDefaultBarPosition().y, 208);
        EXPECT_TRUE(ammo->getBar()->isVisible());
        EXPECT_EQ(ammo->getCell()->getInfoAmmo(), ammo->getInfo());
        EXPECT_EQ(ammo->getCell()->getUserObject(), ammo);
    }
}

TEST_F(AmmoNodeTest, PartsRaiseTheWeaponsValues) {
    // Each pair is a part's type and grade, in part-slot order. The second damage part has the
    // higher grade, so a search for the best part instead of the first would show up below.
    AmmoNode* pistol = arm(1, AMMO_PISTOL, {{PART_DAMAGE, 1}, {PART_RANGE, 1}, {PART_DAMAGE, 5}});
    const InfoAmmo* info = pistol->getInfo();
    const double power = info->getPower(info->getGrade(), info->getLevel());
    // Damage, range and delay parts hold fractions of the bare value. A range part of 0.15, for
    // example, makes 600 + 600 * 0.15 = 690.
    const float damagePart = pistol->getFindPartValue(PART_DAMAGE);
    const float rangePart = pistol->getFindPartValue(PART_RANGE);
    // Two damage parts: only the first, in part-slot order, counts.
    EXPECT_EQ(pistol->getEquipPart(PART_DAMAGE)->getGrade(), 1);
    EXPECT_DOUBLE_EQ(pistol->getDamage(false), power);
    EXPECT_DOUBLE_EQ(pistol->getDamage(true), power + power * damagePart);
    EXPECT_FLOAT_EQ(pistol->getRange(false), 600);
    EXPECT_FLOAT_EQ(pistol->getRange(true), 600 + 600 * rangePart);
    // The range part widens the splash of splash weapons only.
    EXPECT_FLOAT_EQ(pistol->getSplashRange(true), 0);

    AmmoNode* shotgun = arm(2, AMMO_SHOTGUN, {{PART_RANGE, 1}, {PART_DELAY, 1}, {PART_CRITICAL_PROB, 1}});
    EXPECT_FLOAT_EQ(shotgun->getSplashRange(true), 420 + 420 * shotgun->getFindPartValue(PART_RANGE));
    // A delay part shortens the delay, so its share is subtracted where the others add theirs.
    EXPECT_FLOAT_EQ(shotgun->getDelay(true), 1.2f - 1.2f * shotgun->getFindPartValue(PART_DELAY));
    EXPECT_FLOAT_EQ(shotgun->getCriticalPer(false), 0.2f);
    // The critical chance is a probability, so its part is added as it stands: 0.2 bare and a part
    // of 0.1 would make 0.3, not 0.22.
    EXPECT_FLOAT_EQ(shotgun->getCriticalPer(true), 0.2f + shotgun->getFindPartValue(PART_CRITICAL_PROB));
    // No critical damage part is fitted, so asking for the value with parts gives the bare 1.5.
    EXPECT_FLOAT_EQ(shotgun->getCriticalDmg(true), 1.5f);
    EXPECT_FLOAT_EQ(shotgun->getSplashAngle(), 40);

    // Emptied, the slot has no values and no parts.
    shotgun->setAmmo(nullptr);
    EXPECT_EQ(shotgun->getEquipPart(PART_RANGE), nullptr);
    EXPECT_DOUBLE_EQ(shotgun->getDamage(true), 0);
    for (float value :
         {shotgun->getDelay(true), shotgun->getRange(true), shotgun->getSplashRange(true),
          shotgun->getSplashAngle(), shotgun->getCriticalPer(true), shotgun->getCriticalDmg(true),
          shotgun->getFindPartValue(PART_RANGE), shotgun->getFindPartProb(PART_RANGE)})
        EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(shotgun->getBar()->isVisible());
}

// The search leaves out an enemy exactly 600 away, while the check on a held target still accepts
// it. Of the others, the one at (200, 300) is about 361 away and the one at (-300, 300) about 424.
// The nearer is added later, so taking the first in the list would fail. The dead enemy would be
// nearest of all and must be passed over.
TEST_F(AmmoNodeTest, TheSearchTakesTheNearestInsideTheRangeButAHeldTargetMayStandOnIt) {
    AmmoNode* pistol = arm(kSlot, AMMO_PISTOL);
    EnemyNode* onTheRange = addEnemy(20, kBar + eng::Vec2(0, 600));
    EXPECT_FALSE(pistol->isFindTarget());
    pistol->setTarget(onTheRange);
    EXPECT_TRUE(pistol->isAttackRange(onTheRange));

    EnemyNode* farther = addEnemy(20, kBar + eng::Vec2(-300, 300));
    EnemyNode* nearer = addEnemy(20, kBar + eng::Vec2(200, 300));
    EnemyNode* dead = addEnemy(20, kBar + eng::Vec2(0, 100));
    dead->hit(nullptr, dead->getHp(), 0);
    EXPECT_TRUE(pistol->isFindTarget());
    EXPECT_EQ(pistol->getTarget(), nearer);
    EXPECT_NE(pistol->getTarget(), farther);
}

TEST_F(AmmoNodeTest, AnEnemyBeyondTheBareRangeIsShotOnlyWithARangePart) {
    for (bool rangePart : {false, true}) {
        SCOPED_TRACE(rangePart ? "with a range part" : "bare");
        // Both passes share one scene, so the enemy of the first pass has to go before the second
        // weapon looks for a target.
        scene_->deleteAllEnemy();
        AmmoNode* pistol = rangePart ? arm(kSlot, AMMO_PISTOL, {{PART_RANGE, 5}}) : arm(kSlot, AMMO_PISTOL);
        // 600 bare, 690 with the part.
        constexpr float kBetween = 645;
        // These two checks keep the distance meaningful: if the weapon's range or the part's value
        // changed, 645 might no longer lie between the two ranges.
        ASSERT_LT(pistol->getRange(false), kBetween);
        ASSERT_EQ(pistol->getRange(true) > kBetween, rangePart);
        EnemyNode* enemy = addEnemy(20, kBar + eng::Vec2(0, kBetween));
        // Held in place, because an enemy walking towards the wall would come inside 600 and be
        // shot without the part as well.
        enemy->applyEffect(PART_STOP, 1, 0, 0);
        // Sets the time already waited far above the weapon's delay, so that it may fire as soon
        // as it has a target.
        pistol->setCurrentDelay(100);
        frames(2);
        advance(0.5f);
        EXPECT_EQ(pistol->getTarget() == enemy, rangePart);
        EXPECT_EQ(hurt(enemy), rangePart);
        pistol->setAmmo(nullptr);
    }
}

// Every hit takes the weapon's damage with its parts, times its critical damage with parts when the
// hit is critical; a critical-chance part of 0.8 makes every hit critical, one of -0.2 none.
TEST_F(AmmoNodeTest, HitsTakeTheDamageWithPartsAndTheCriticalDamageWhenCritical) {
    struct Case {
        int weapon;
        bool critical;
    };
    for (const Case& c : {Case{AMMO_SHOTGUN, false}, Case{AMMO_SHOTGUN, true}, Case{AMMO_FLAMETHROWER, false},
                          Case{AMMO_FLAMETHROWER, true}, Case{AMMO_CANNON, false}, Case{AMMO_CANNON, true},
                          Case{AMMO_PISTOL, true}}) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << (c.critical ? " critical" : ""));
        scene_->deleteAllEnemy();
        AmmoNode* ammo =
            arm(kSlot, c.weapon, {{PART_DAMAGE, 3}, {PART_CRITICAL_PROB, 1}, {PART_CRITICAL_DAMAGE, 3}});
        // With the bare chance of 0.2, a part of 0.8 gives 1 and one of -0.2 gives 0. This takes
        // chance out of the test.
        ammo->getEquipPart(PART_CRITICAL_PROB)->setDataEffect(c.critical ? 0.8f : -0.2f);
        // If the parts did not raise the values, a hit that ignored them would pass unnoticed;
        // these two checks rule that out.
        ASSERT_GT(ammo->getDamage(true), ammo->getDamage(false));
        ASSERT_GT(ammo->getCriticalDmg(true), ammo->getCriticalDmg(false));
        const double expected =
            ammo->getDamage(true) * (c.critical ? static_cast<double>(ammo->getCriticalDmg(true)) : 1.0);
        // One shot only.
        ammo->getInfo()->setDelay(100);
        // Strong enough to take a critical shell, and held in place under it.
        EnemyNode* enemy = addEnemy(10, kBar + eng::Vec2(0, 250), STAGE_MODE_FEW, 5, 1000);
        enemy->applyEffect(PART_STOP, 1, 0, 0);
        // The time waited now equals the delay of 100, so one shot is due at once and the next not
        // for another 100 s. The health lost is therefore that of a single shot.
        ammo->setCurrentDelay(100);
        frames(2);
        advance(1.0f);
        ASSERT_TRUE(enemy->isValid());
        // The tolerance is a millionth of the expected damage, so it suits weak and strong weapons
        // alike.
        EXPECT_NEAR(enemy->getMaxHp() - enemy->getHp(), expected, expected * 1e-6);
        ammo->setAmmo(nullptr);
    }
}

// Enemies that hold their place (their reach covers their height above the wall), around the nearest
// one, A, straight above the slot's bar.
struct Arrangement {
    EnemyNode* a;  // 250 up
    EnemyNode* b;  // 50 right of A: heading 11.3
    EnemyNode* g;  // 100 right of A: heading 21.8
    EnemyNode* c;  // 240 behind A, 490 from the bar
    EnemyNode* d;  // 240 left of A: heading 316
};

// The shotgun's sector is 40 degrees wide, 20 to each side of the aim. It takes B at 11.3 but not
// G at 21.8, and its reach of 420 stops short of C at 490. An enemy named in neither string, such
// as G for the missiles, may be hit or not.
TEST_F(AmmoNodeTest, EachWeaponHitsWhatItShould) {
    struct Case {
        int weapon;
        // Zero marks the weapons that strike their sector directly and put no object in flight.
        int projectiles;  // per burst
        ThrowObject::ThrowType type;
        std::string hit;     // enemies that must be hit
        std::string missed;  // enemies that must not be
    };
    const std::vector<Case> cases = {
        {AMMO_PISTOL, 1, ThrowObject::Bullet, "A", "BGCD"},
        {AMMO_MACHINE_GUN, 5, ThrowObject::Bullet, "A", "BGCD"},
        {AMMO_SHOTGUN, 0, ThrowObject::Bullet, "AB", "GCD"},
        {AMMO_SNIPER, 1, ThrowObject::Bullet, "A", "BGCD"},
        {AMMO_FLAMETHROWER, 0, ThrowObject::Bullet, "ABG", "CD"},
        // Only the first missile lands on A's place; the later ones scatter by up to 75 each way.
        {AMMO_TANK, 2, ThrowObject::Missile, "AB", "CD"},
        {AMMO_MISSILE, 4, ThrowObject::Missile, "AB", "CD"},
        {AMMO_CANNON, 1, ThrowObject::Cannon, "ABG", "CD"},
        {AMMO_HEAVY_MACHINE_GUN, 8, ThrowObject::Bullet, "A", "BGCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon);
        scene_->deleteAllEnemy();
        // Seeded anew for each weapon, so that its random scatter does not depend on the cases
        // that ran before it.
        eng::Random::seed(kSeed);
        const Arrangement at{addEnemy(20, {375, 458}), addEnemy(20, {425, 458}), addEnemy(20, {475, 458}),
                             addEnemy(20, {375, 698}), addEnemy(20, {135, 458})};
        const std::pair<char, EnemyNode*> named[] = {
            {'A', at.a}, {'B', at.b}, {'G', at.g}, {'C', at.c}, {'D', at.d}};
        AmmoNode* ammo = arm(kSlot, c.weapon);
        ammo->setCurrentDelay(100);

        // The first frame finds the target, the second starts the burst.
        frames(1);
        // A is 250 from the bar and B about 255, so A is the nearest by a small margin.
        EXPECT_EQ(ammo->getTarget(), at.a);
        // The shots of a burst are 0.1 s apart, so 5 of them need 4 gaps, or 0.4 s; two more
        // frames give room for rounding. The max keeps a weapon with no projectiles from asking
        // for a negative time.
        advance(0.1f * static_cast<float>(std::max(c.projectiles - 1, 0)) + 2 * kFrame);
        int fired = 0;
        for (ThrowObject* shot : scene_->throwObjects) {
            // Counts this slot's shots alone. They are counted before the long advance below,
            // while the whole burst is still expected in the list.
            if (shot->getAmmoNode() != ammo) continue;
            ++fired;
            EXPECT_EQ(shot->getType(), c.type);
        }
        EXPECT_EQ(fired, c.projectiles);

        // Gives the last shots time to arrive before the enemies are checked.
        advance(1.0f);
        for (auto [name, enemy] : named) {
            if (c.hit.find(name) != std::string::npos) {
                EXPECT_TRUE(hurt(enemy)) << name;
            }
            if (c.missed.find(name) != std::string::npos) {
                EXPECT_FALSE(hurt(enemy)) << name;
            }
            EXPECT_TRUE(enemy->isValid()) << name << " must survive for the arrangement to hold";
        }
        // The emptied slot starts no new burst during the pause that follows, and the next weapon
        // is armed in a free slot.
        ammo->setAmmo(nullptr);
        advance(1.5f);
    }
}

// The push heading is taken in the field from the barrel: on a screen narrower than the field the
// wall (as wide as the screen) and the field no longer share their x, and a heading taken from the
// slot's place in the wall would push sideways.
TEST_F(AmmoNodeTest, SectorHitsPushAlongTheHeadingFromTheBarOnEveryScreenWidth) {
    for (float width : {750.0f, 667.0f}) {
        SCOPED_TRACE(testing::Message() << "screen width " << width);
        restartOnScreen(width);
        AmmoNode* shotgun = arm(kSlot, AMMO_SHOTGUN, {{PART_PUSH, 1}});
        // A probability of 1 makes the push certain, so a single shot is enough.
        shotgun->getEquipPart(PART_PUSH)->setDataProb(1);
        const eng::Vec2 bar = shotgun->getDefaultBarPosition();
        // The bar has the same place in the field on both screens, so both passes expect the same
        // headings.
        ASSERT_EQ(bar, kBar);
        const float push = shotgun->getFindPartValue(PART_PUSH);
        ASSERT_GT(push, 0);
        // One enemy stands straight above the bar and one at heading 11.3, inside the shotgun's 20
        // degrees to each side. Only the slanted one can show a sideways error that depends on its
        // own heading.
        const std::vector<eng::Vec2> starts = {bar + eng::Vec2(0, 250), bar + eng::Vec2(50, 250)};
        std::vector<EnemyNode*> enemies;
        for (const eng::Vec2& start : starts) {
            enemies.push_back(addEnemy(20, start));
            // The stopped enemies do not walk, so a change in their position comes from the push
            // alone.
            enemies.back()->applyEffect(PART_STOP, 1, 0, 0);
        }
        shotgun->setCurrentDelay(100);
        frames(2);
        advance(0.2f);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            ASSERT_TRUE(hurt(enemies[i])) << i;
            // The start, moved by the push value along the heading from the bar. For the slanted
            // enemy that is about 0.196 of the push to the right and 0.981 of it upwards.
            const eng::Vec2 expected =
                KvUtil::GetPosition(starts[i], KvUtil::GetRotation(bar, starts[i]), push);
            EXPECT_NEAR(enemies[i]->getPositionX(), expected.x, 0.01) << i;
            EXPECT_NEAR(enemies[i]->getPositionY(), expected.y, 0.01) << i;
        }
    }
}

TEST_F(AmmoNodeTest, GrenadesNeedNoTargetAndLandWithinReach) {
    AmmoNode* launcher = arm(kSlot, AMMO_GRENADE);
    const float range = launcher->getRange(true);
    launcher->setCurrentDelay(100);
    // The launcher fires at once, with no enemy at all, a grenade every 0.2 s.
    frames(1);
    // One grenade leaves in the first frame. With 0.2 s between them, the second is out after 0.25
    // s more and the third after 0.45 s.
    EXPECT_EQ(scene_->throwObjects.size(), 1u);
    advance(0.25f);
    EXPECT_EQ(scene_->throwObjects.size(), 2u);
    advance(0.2f);
    ASSERT_EQ(scene_->throwObjects.size(), 3u);
    for (ThrowObject* grenade : scene_->throwObjects) {
        EXPECT_EQ(grenade->getType(), ThrowObject::Grenade);
        EXPECT_EQ(grenade->getTarget(), nullptr);
        // Landing places keep 50 away from the bar and 50 inside the range, and never lie below
        // the bar's height. The 0.01 allows for float rounding.
        const float distance = kBar.distance(grenade->getDestination());
        EXPECT_GE(distance, 50 - 0.01f);
        EXPECT_LT(distance, range - 50);
        EXPECT_GE(grenade->getDestination().y, 208 - 0.01f);
    }
}

TEST_F(AmmoNodeTest, MissilesAfterTheFirstOfABurstScatterAroundTheTarget) {
    EnemyNode* target = addEnemy(20, {375, 558});
    AmmoNode* launcher = arm(kSlot, AMMO_MISSILE);
    launcher->setCurrentDelay(100);
    frames(1);
    // Four missiles 0.1 s apart need three gaps; 0.35 s covers them with a little to spare.
    advance(0.35f);
    std::vector<ThrowObject*> missiles(scene_->throwObjects.begin(), scene_->throwObjects.end());
    ASSERT_EQ(missiles.size(), 4u);
    // The first missile aims at exactly the target's place. The later ones are off by up to 75 on
    // each axis separately, so the scatter fills a square whose corners are about 106 away.
    EXPECT_EQ(missiles[0]->getDestination(), target->getPosition());
    for (std::size_t i = 1; i < missiles.size(); ++i) {
        const eng::Vec2 offset = missiles[i]->getDestination() - target->getPosition();
        EXPECT_LE(std::abs(offset.x), 75);
        EXPECT_LE(std::abs(offset.y), 75);
        EXPECT_NE(missiles[i]->getDestination(), target->getPosition());
    }
}

// The way out takes half the delay but at most 0.1 s, and the way back takes as long. A delay of
// 0.1 gives 3 frames out and 3 back; a delay of 1.0 is capped at 6 and 6.
TEST_F(AmmoNodeTest, RecoilTakesHalfAShortDelayOutAndBack) {
    struct Case {
        float delay, out;
    };
    for (const Case& c : {Case{0.1f, 0.05f}, Case{1.0f, 0.1f}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        scene_->deleteAllEnemy();
        addEnemy(20, {375, 458});
        AmmoNode* pistol = arm(kSlot, AMMO_PISTOL);
        pistol->getInfo()->setDelay(c.delay);
        pistol->setCurrentDelay(100);
        // Frames with the bar off its place, up to its return; the farthest one.
        std::vector<float> away;
        eng::Vec2 farthest = kBar;
        // Runs until the bar is exactly back in its place, with 60 frames as the limit. Frames
        // before the recoil are not recorded, but the returning frame with distance 0 is, so the
        // list is as long as the whole recoil.
        for (int i = 0; i < 60 && (away.empty() || away.back() > 0); ++i) {
            frames(1);
            const float distance = pistol->getBar()->getPosition().distance(kBar);
            if (distance > 0 || !away.empty()) away.push_back(distance);
            if (distance > farthest.distance(kBar)) farthest = pistol->getBar()->getPosition();
        }
        // Adding 0.5 before the cast rounds to the nearest frame, as 0.05 * 60 in floats may fall
        // just below 3.
        const int outFrames = static_cast<int>(c.out * 60 + 0.5f);
        ASSERT_EQ(away.size(), static_cast<std::size_t>(2 * outFrames));
        // The last outward frame is the farthest, 10 from the bar's place. The aim is straight up,
        // so that is a height of 208 - 10 = 198.
        EXPECT_NEAR(away[outFrames - 1], 10, 0.01);
        EXPECT_NEAR(farthest.y, 198, 0.01) << "straight back from its aim";
        EXPECT_EQ(pistol->getBar()->getPosition(), kBar);
        pistol->setAmmo(nullptr);
    }
}

// The first aim is about 38.6 degrees, so the recoil moves the bar on both axes and its return has
// to be right on both. The 0.3 s outlast the longest recoil of 0.2 s. The target then moves to the
// other side, at about 329 degrees, and the bar must follow within a frame.
TEST_F(AmmoNodeTest, AfterARecoilOnASlantTheBarTurnsAgain) {
    EnemyNode* target = addEnemy(20, kBar + eng::Vec2(173, 217));
    AmmoNode* pistol = arm(kSlot, AMMO_PISTOL);
    pistol->setCurrentDelay(100);
    frames(2);
    const float aim = KvUtil::GetRotation(kBar, target->getPosition());
    EXPECT_NEAR(pistol->getBar()->getRotation(), aim, 0.01);
    advance(0.3f);
    target->setPosition(kBar + eng::Vec2(-150, 250));
    frames(1);
    EXPECT_NEAR(pistol->getBar()->getRotation(), KvUtil::GetRotation(kBar, target->getPosition()), 0.01);
}

TEST_F(AmmoNodeTest, ATargetThatLeavesTheFieldDuringABurstIsNeverFollowedIntoFreedMemory) {
    EnemyNode* target = addEnemy(20, {375, 458});
    AmmoNode* gun = arm(kSlot, AMMO_HEAVY_MACHINE_GUN);
    gun->setCurrentDelay(100);
    frames(1);
    frames(1);
    // The running action is the burst. Without it the target would leave an idle gun, and the test
    // would prove nothing.
    ASSERT_GT(gun->getNumberOfRunningActions(), 0u);
    // Taken off the field and out of the list behind the slot's back; the pool drains, so nothing but
    // the slot and its bullets holds it.
    target->removeAllChildren();
    target->removeFromParent();
    // The scene's list holds a reference too, so the enemy has to leave it as well as its parent.
    scene_->enemies.eraseObject(target);
    eng::AutoreleasePool::current().drain();
    // The slot still holds the enemy, so the pointer stays valid, but isTarget already says that
    // it is no longer one to shoot at.
    EXPECT_EQ(gun->getTarget(), target);
    EXPECT_FALSE(gun->isTarget());
    // Eight shots 0.1 s apart take 0.7 s, so the burst is over by now even if it ran to its end.
    advance(1.0f);
    EXPECT_EQ(gun->getNumberOfRunningActions(), 0u);
    frames(1);
    EXPECT_EQ(gun->getTarget(), nullptr);
}

TEST_F(AmmoNodeTest, RangeRingAndSplashSectorShowOnlyWhileSelected) {
    AmmoNode* shotgun = arm(2, AMMO_SHOTGUN);
    AmmoNode* pistol = arm(4, AMMO_PISTOL);
    EXPECT_FALSE(shotgun->getRangeRing()->isVisible());
    EXPECT_FALSE(shotgun->getSplashSector()->isVisible());

    select(2);
    EXPECT_TRUE(shotgun->isSelected());
    EXPECT_TRUE(shotgun->getRangeRing()->isVisible());
    EXPECT_TRUE(shotgun->getSplashSector()->isVisible());
    EXPECT_FALSE(pistol->getRangeRing()->isVisible());
    // The sector is scaled to the full diameter of the splash range, 2 * 420 = 840.
    EXPECT_FLOAT_EQ(shotgun->getSplashSector()->getScale(), 420 * 2 / 256.0f);
    // The timer shows a share of a full circle: 40 of 360 degrees are about 11.1 percent.
    EXPECT_NEAR(shotgun->getSplashSector()->getPercentage(), 40 / 360.0f * 100, 1e-4);
    const auto& dots = shotgun->getRangeRing()->getChildren();
    // The ring is an upper half circle from left to right: 91 dots make 90 gaps over 180 degrees,
    // with dot 45 at the top.
    ASSERT_EQ(dots.size(), 91u);
    EXPECT_NEAR(dots[0]->getPositionX(), -420, 0.01);
    EXPECT_NEAR(dots[45]->getPositionY(), 420, 0.01);
    EXPECT_NEAR(dots[90]->getPositionX(), 420, 0.01);

    // The sector is centred on the aim.
    addEnemy(20, {shotgun->getDefaultBarPosition().x + 200, 408});
    frames(1);
    frames(1);
    // The sector starts at its rotation and opens 40 degrees from there, so it has to be turned
    // back by half. The enemy is 200 right and 200 up, which gives an aim of 45 and a sector from
    // 25 to 65.
    EXPECT_NEAR(shotgun->getSplashSector()->getRotation(), shotgun->getBar()->getRotation() - 20, 0.01);
    EXPECT_NEAR(shotgun->getBar()->getRotation(), 45, 0.01);

    select(4);
    frames(1);
    EXPECT_FALSE(shotgun->getRangeRing()->isVisible());
    EXPECT_FALSE(shotgun->getSplashSector()->isVisible());
    EXPECT_TRUE(pistol->getRangeRing()->isVisible());
    // The pistol has no splash range, so it shows no sector even when selected.
    EXPECT_FALSE(pistol->getSplashSector()->isVisible());
}

TEST_F(AmmoNodeTest, PartBoxesShowTheFittedParts) {
    AmmoNode* ammo = arm(1, AMMO_PISTOL, {{PART_STUN, 1}, {PART_SLOW, 2}});
    EXPECT_TRUE(ammo->getPartIcon(0)->isVisible());
    EXPECT_TRUE(ammo->getPartIcon(1)->isVisible());
    EXPECT_FALSE(ammo->getPartIcon(2)->isVisible());
    // An index of 0 takes the part out of the first part slot. Icons count from 0, so icon 0 is
    // the one to vanish, once the slots are drawn again.
    UserInfo::Instance()->setPartSlotUniqueIndex(1, 1, 0);
    scene_->drawAmmoNodeSlot();
    EXPECT_FALSE(ammo->getPartIcon(0)->isVisible());
}

}  // namespace
