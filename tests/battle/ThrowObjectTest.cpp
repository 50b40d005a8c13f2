// Projectiles on the real scene: arrival frames, hits and explosions, the lobbed swell, the grenade's
// rolls and fuse, the splash preview, and their removal.
#include <cmath>

#include "BattleUnitsFixture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"

namespace {

using ThrowObjectTest = BattleUnitsTest;

// Fires projectiles at enemies or at fixed points on a running scene's field and steps time to
// check when they arrive, whom they hurt and when they go. Each shot starts at this point and
// flies along x 375, so the difference in y is the length of its path. The shoot helper sets
// weapon, position, aim and damage before it starts the flight, and its callback records arrivals
// in the fixture's two fields. The swell rule is checked apart from this, as a plain function.
const eng::Vec2 kBar(375, 208);

class ProjectileTest : public ThrowObjectTest {
protected:
    // A projectile of `ammo` from slot 3's bar, set up as weapons set theirs up.
    ThrowObject* shoot(AmmoNode* ammo, ThrowObject::ThrowType type, EnemyNode* target, const eng::Vec2& point,
                       double damage, float splashRange, float splashAngle) {
        ThrowObject* shot = ThrowObject::create();
        scene_->getField()->addChild(shot, 200);
        shot->setAmmoNode(ammo);
        shot->setPosition(kBar);
        // With a target the point is not used, so callers pass an empty one.
        if (target)
            shot->setData(type, target);
        else
            shot->setData(type, point);
        shot->setDamageData(damage, splashRange, splashAngle);
        shot->startAction([this](EnemyNode* arrivedAt) {
            ++arrivals_;
            arrivedAt_ = arrivedAt;
        });
        return shot;
    }

    // Adds up over the shots of a test; one that fires in several rounds has to reset it between
    // them.
    int arrivals_ = 0;
    // Stays null after a shot at a point, since no enemy was aimed at.
    EnemyNode* arrivedAt_ = nullptr;
};

TEST(ThrowObjectSwell, PeaksHalfWayByTheThrowsLength) {
    struct Case {
        float remaining, total, scale;
    };
    // Half way, the growth is 3 for a throw of 1000 and 0.75 for one of 250, in proportion to the
    // length; 2000 still gives 4, so it is capped. At either end the scale is 1, and a throw of no
    // length must not divide by zero.
    for (const Case& c : {Case{500, 1000, 4}, Case{1000, 2000, 4}, Case{125, 250, 1.75f}, Case{250, 250, 1},
                          Case{0, 250, 1}, Case{0, 0, 1}}) {
        EXPECT_FLOAT_EQ(ThrowObject::swellScale(c.remaining, c.total), c.scale)
            << c.remaining << " of " << c.total;
    }
}

TEST_F(ProjectileTest, ABulletArrivesInTheFrameItsStepCoversTheRestAndHitsItsTarget) {
    AmmoNode* pistol = arm(3, AMMO_PISTOL);
    EnemyNode* target = addEnemy(20, {375, 208 + 310});
    ThrowObject* bullet = shoot(pistol, ThrowObject::Bullet, target, {}, 5, 0, 0);
    // The field drops the bullet about a second after its arrival, and this reference keeps it
    // readable for the checks after that.
    eng::RefPtr<ThrowObject> held(bullet);
    // 2000 a second is 33.3 a frame: 310 takes ten frames.
    for (int i = 0; i < 9; ++i)
        frames(1);
    EXPECT_EQ(arrivals_, 0);
    EXPECT_FALSE(hurt(target));
    frames(1);
    EXPECT_EQ(arrivals_, 1);
    EXPECT_EQ(arrivedAt_, target);
    // Nine steps cover 300 and ten would cover 333, so the bullet has to be placed on its target
    // and not 23 beyond it.
    EXPECT_EQ(bullet->getPosition(), target->getPosition());
    EXPECT_FALSE(bullet->getBody()->isVisible());
    EXPECT_GE(target->getMaxHp() - target->getHp(), 5 - 1e-9);

    // It lingers a second, then leaves the list and the field.
    advance(0.95f);
    EXPECT_TRUE(scene_->throwObjects.contains(bullet));
    advance(0.1f);
    EXPECT_FALSE(scene_->throwObjects.contains(bullet));
    EXPECT_EQ(bullet->getParent(), nullptr);
    EXPECT_EQ(bullet->getTarget(), nullptr);
    EXPECT_EQ(arrivals_, 1);
}

TEST_F(ProjectileTest, ExplosionsHitTheLivingEnemiesWithinTheirSplash) {
    struct Case {
        float splashRange;
        const char* hit;
    };
    const eng::Vec2 point(375, 508);
    // The neighbours stand 50 and 150 from the point: 100 reaches only the nearer one and 200
    // reaches both, while a range of 0 still hurts the enemy on the point itself.
    for (const Case& c : {Case{100, "CN"}, Case{0, "C"}, Case{200, "CNF"}}) {
        SCOPED_TRACE(testing::Message() << "splash " << c.splashRange);
        scene_->deleteAllEnemy();
        AmmoNode* cannon = arm(3, AMMO_CANNON);
        EnemyNode* centre = addEnemy(20, point);
        EnemyNode* near = addEnemy(20, point + eng::Vec2(50, 0));
        EnemyNode* far = addEnemy(20, point + eng::Vec2(0, 150));
        EnemyNode* dead = addEnemy(20, point + eng::Vec2(-10, 0));
        // Killed beforehand and only 10 from the centre, so in the rounds with a splash nothing
        // but its death can explain why its hit points do not change.
        dead->hit(nullptr, dead->getHp(), 0);
        const double deadHp = dead->getHp();
        shoot(cannon, ThrowObject::Cannon, nullptr, point, 7, c.splashRange, 360);
        advance(1.1f);
        EXPECT_EQ(arrivals_, 1);
        EXPECT_EQ(arrivedAt_, nullptr);
        const std::string hit = c.hit;
        EXPECT_EQ(hurt(centre), hit.find('C') != std::string::npos);
        EXPECT_EQ(hurt(near), hit.find('N') != std::string::npos);
        EXPECT_EQ(hurt(far), hit.find('F') != std::string::npos);
        EXPECT_DOUBLE_EQ(dead->getHp(), deadHp);
        arrivals_ = 0;
        // Lets the spent shell's time run out before the next round clears the field.
        advance(1.5f);
    }
}

TEST_F(ProjectileTest, AGrenadeRollsOnAlongItsHeadingThenExplodesAfterItsFuse) {
    AmmoNode* launcher = arm(3, AMMO_GRENADE);
    const eng::Vec2 landing(375, 508);
    // The rolls add 40 + 30 + 20 + 10 = 100 to the landing point's 508.
    const eng::Vec2 rest(375, 608);
    EnemyNode* atRest = addEnemy(20, rest);
    ThrowObject* grenade = shoot(launcher, ThrowObject::Grenade, nullptr, landing, 9, 110, 360);
    EXPECT_EQ(grenade->getRollsLeft(), 5);

    // 300 at 300 a second, then rolls of 40, 30, 20 and 10 at 100, 80, 50 and 20: at rest after 2.7 s.
    advance(2.8f);
    EXPECT_FALSE(grenade->isMoving());
    EXPECT_LE(grenade->getRollsLeft(), 0);
    EXPECT_NEAR(grenade->getPosition().x, rest.x, 0.01);
    EXPECT_NEAR(grenade->getPosition().y, rest.y, 0.01);
    EXPECT_EQ(arrivals_, 0);
    EXPECT_FALSE(hurt(atRest));

    // Now 5.55 seconds in, and 5.75 after the next step. The flight takes 1 second and the rolls
    // 0.4, 0.375, 0.4 and 0.5, so rest comes at 2.675 and the fuse has to last between 2.875 and
    // 3.075 seconds.
    advance(2.75f);
    EXPECT_EQ(arrivals_, 0);
    EXPECT_TRUE(grenade->getBody()->isVisible());
    advance(0.2f);
    EXPECT_EQ(arrivals_, 1);
    EXPECT_TRUE(hurt(atRest));
    EXPECT_FALSE(grenade->getBody()->isVisible());
}

TEST_F(ProjectileTest, ALobbedShotOntoItsOwnStartArrivesAtOnceUnswollen) {
    AmmoNode* cannon = arm(3, AMMO_CANNON);
    ThrowObject* shell = shoot(cannon, ThrowObject::Cannon, nullptr, kBar, 1, 10, 360);
    // The path has no length, so the first frame already completes it and the body has to keep its
    // normal scale.
    frames(1);
    EXPECT_EQ(arrivals_, 1);
    EXPECT_FLOAT_EQ(shell->getBody()->getScale(), 1);
}

TEST_F(ProjectileTest, AProjectileOfAWeaponUnequippedInFlightLandsWithoutParts) {
    // With its parts about a third of these hits would be critical and some would stun or push; with no
    // weapon none does.
    AmmoNode* pistol = arm(3, AMMO_PISTOL, {{PART_CRITICAL_PROB, 5}, {PART_STUN, 5}, {PART_PUSH, 5}});
    EnemyNode* target = addEnemy(20, {375, 608});
    for (int i = 0; i < 40; ++i)
        shoot(pistol, ThrowObject::Bullet, target, {}, 2, 0, 0);
    // Taken away with no frame run since the shots, so all 40 are still in flight.
    pistol->setAmmo(nullptr);
    advance(0.5f);
    EXPECT_EQ(arrivals_, 40);
    // Exactly 40 hits of 2; a single critical hit would push the sum above 80.
    EXPECT_DOUBLE_EQ(target->getMaxHp() - target->getHp(), 80);
    EXPECT_FALSE(target->isEffect(PART_STUN));
    EXPECT_FLOAT_EQ(target->getPositionY(), 608);
}

TEST_F(ProjectileTest, TheSplashPreviewShowsWhereItLandsWhileTheSlotIsSelected) {
    AmmoNode* cannon = arm(3, AMMO_CANNON);
    const eng::Vec2 point(375, 808);
    ThrowObject* shell = shoot(cannon, ThrowObject::Cannon, nullptr, point, 1, 140, 360);
    KvSprite* preview = shell->getSplashPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getParent(), scene_->getField());
    // The preview spans the splash's diameter: 280 / 256 gives a scale of 1.09375.
    EXPECT_FLOAT_EQ(preview->getScale(), 140 * 2 / 256.0f);
    frames(1);
    EXPECT_FALSE(preview->isVisible());
    select(3);
    frames(1);
    EXPECT_TRUE(preview->isVisible());
    // It marks the landing point, not the place the shell has reached in its flight.
    EXPECT_EQ(preview->getPosition(), point);
    EXPECT_NE(shell->getTailParticle(), nullptr);
    select(0);
    frames(1);
    EXPECT_FALSE(preview->isVisible());

    // A grenade shows it only during its fuse.
    select(3);
    AmmoNode* launcher = arm(3, AMMO_GRENADE);
    ThrowObject* grenade = shoot(launcher, ThrowObject::Grenade, nullptr, {375, 408}, 1, 110, 360);
    // The flight of 200 takes about 0.67 seconds and the rolls 1.675, so the grenade rests after
    // some 2.34. At 0.5 seconds it is still in the air, and at 2.5 its fuse is running.
    advance(0.5f);
    EXPECT_FALSE(grenade->getSplashPreview()->isVisible());
    advance(2.0f);
    EXPECT_TRUE(grenade->getSplashPreview()->isVisible());
}

}  // namespace
