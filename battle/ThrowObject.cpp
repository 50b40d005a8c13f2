/*
 * Runs one projectile from launch to clean-up. setAmmoNode comes before setData, which builds the
 * body and a weapon's particles and splash preview; setDamageData comes before startAction, which
 * sizes the preview from the splash values and schedules update. On arrival update calls
 * endedAction, which sends a grenade on to a roll or its fuse, or goes to finish for the damage
 * and removal. launchHeading_, fixed at launch, steers the rolls and the splash sector.
 */
#include "battle/ThrowObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "battle/AmmoNode.h"
#include "battle/BattleActions.h"
#include "battle/BattleFiles.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "battle/ParticleLibrary.h"
#include "catalogue/InfoAmmo.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "services/SoundMgr.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"
#include "ui/ToolkitFiles.h"

namespace {

const eng::Color3B kDarkRed(10, 0, 0);

struct TypeLook {
    float speed;
    const char* picture;
    // swell overwrites this for Cannon and Grenade, so a value other than 1 would last only until
    // their first update.
    float scale;
    bool dark;
};

TypeLook lookOf(ThrowObject::ThrowType type) {
    switch (type) {
        case ThrowObject::Cannon:
        case ThrowObject::Grenade:
            return {300, toolkit::kCircle16Frame, 1.0f, true};
        case ThrowObject::Missile:
            return {1000, BattleFiles::kBulletFrame, 1.0f, false};
        case ThrowObject::Bullet:
        default:
            return {2000, BattleFiles::kBulletFrame, 0.5f, false};
    }
}

// A grenade's rolls after its landing: the pace and length of each, by the rolls it had left.
struct Roll {
    float speed;
    float distance;
};

// Starting from 5, a grenade rolls 40 + 30 + 20 + 10 = 100 units in four legs, each slower than
// the last. With 1 or fewer left there is no roll and `out` is untouched.
bool rollAfter(int rollsBefore, Roll& out) {
    switch (rollsBefore) {
        case 5:
            out = {100, 40};
            return true;
        case 4:
            out = {80, 30};
            return true;
        case 3:
            out = {50, 20};
            return true;
        case 2:
            out = {20, 10};
            return true;
        default:
            return false;
    }
}

std::string weaponParticle(const AmmoNode* ammo, const char* part) {
    return BattleFiles::WeaponParticle(ammo->getInfo()->getIndex(), part);
}

}  // namespace

ThrowObject* ThrowObject::create() {
    return eng::createAutoreleased<ThrowObject>();
}

ThrowObject::~ThrowObject() = default;

bool ThrowObject::init() {
    if (!Node::init()) return false;
    GameScene* scene = GameScene::Instance();
    if (!scene) return false;
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    scene->throwObjects.pushBack(this);
    return true;
}

void ThrowObject::setData(ThrowType type, EnemyNode* target) {
    target_.reset(target);
    destination_ = eng::Vec2();
    setUp(type);
}

void ThrowObject::setData(ThrowType type, const eng::Vec2& destination) {
    target_.reset();
    destination_ = destination;
    setUp(type);
}

// Meant to run once per projectile: every call adds another body, and for a weapon another set of
// particles and preview.
void ThrowObject::setUp(ThrowType type) {
    type_ = type;
    body_ = eng::Sprite::create();
    body_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    addChild(body_);

    // Only a weapon's projectile shows where it will splash; an enemy's shot never does.
    GameScene* scene = GameScene::Instance();
    const bool weapon = ammoNode_ && ammoNode_->getInfo();
    if (weapon && scene) {
        splashPreview_ = KvSprite::createWithSpriteFrameName(toolkit::kCircle256Frame);
        if (splashPreview_) {
            splashPreview_->setProgressType(KvSprite::TypeRadial);
            splashPreview_->setVisible(false);
            splashPreview_->setOpacity(125);
            splashPreview_->setColor(eng::Color3B(50, 50, 50));
            // The preview is a child of the field, not of the projectile, so it does not go with
            // this node and removeObject has to take it off.
            scene->getField()->addChild(splashPreview_, 50);
        }
    }
    if (weapon) {
        tailParticle_ = ParticleLibrary::create(weaponParticle(ammoNode_, BattleFiles::kTailParticle));
        if (tailParticle_) {
            tailParticle_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            addChild(tailParticle_, 1);
            tailParticle_->resetSystem();
            // The unswollen sizes, cut to whole numbers; swell scales from these each frame, so
            // its factors do not compound.
            tailStartSize_ = static_cast<int>(tailParticle_->getStartSize());
            tailEndSize_ = static_cast<int>(tailParticle_->getEndSize());
        }
        explodeParticle_ = ParticleLibrary::create(weaponParticle(ammoNode_, BattleFiles::kExplodeParticle));
        if (explodeParticle_) {
            explodeParticle_->stopSystem();
            explodeParticle_->setVisible(false);
            explodeParticle_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            addChild(explodeParticle_, 1);
        }
    }

    const TypeLook look = lookOf(type);
    speed_ = look.speed;
    body_->setSpriteFrame(look.picture);
    body_->setScale(look.scale);
    if (look.dark) body_->setColor(kDarkRed);
    if (type == Grenade) rollsLeft_ = 5;
}

void ThrowObject::setDamageData(double damage, float splashRange, float splashAngle) {
    damage_ = damage;
    splashRange_ = splashRange;
    splashAngle_ = splashAngle;
}

void ThrowObject::startAction(Callback callback) {
    callback_ = std::move(callback);
    const eng::Vec2 aim = target_ ? target_->getPosition() : destination_;
    launchHeading_ = KvUtil::GetRotation(getPosition(), aim);
    startPosition_ = getPosition();
    if (splashPreview_) {
        splashPreview_->setVisible(false);
        // splashRange_ is a radius set against a width of 256: a range of 64 gives scale 0.5. An
        // angle of 90 fills 25 percent, and turning back by half of it, 45 degrees, centres the
        // sector on the heading.
        splashPreview_->setScale(splashRange_ * 2 / 256);
        splashPreview_->setPercentage(splashAngle_ / 360 * 100);
        splashPreview_->setRotation(launchHeading_ - splashAngle_ * 0.5f);
    }
    moving_ = true;
    scheduleUpdate();
}

void ThrowObject::update(float dt) {
    eng::Vec2 aim = target_ ? target_->getPosition() : destination_;
    aim += addPosition_;

    if (moving_) {
        const float remaining = getPosition().distance(aim);
        const float step = speed_ * dt;
        const float heading = KvUtil::GetRotation(getPosition(), aim);
        const eng::Vec2 next = KvUtil::GetPosition(getPosition(), heading, step);
        if (type_ == Cannon || type_ == Grenade) swell(swellScale(remaining, startPosition_.distance(aim)));
        // A step that would reach or pass the aim lands exactly on it. The position is set before
        // endedAction because explode measures from it.
        if (step >= remaining) {
            setRotation(launchHeading_);
            setPosition(aim);
            endedAction();
        } else {
            setRotation(heading);
            setPosition(next);
        }
    }
    showSplashPreview(aim);
}

float ThrowObject::swellScale(float remaining, float total) {
    // A throw onto its own start has no way to swell over.
    if (total <= 0) return 1;
    // Halfway along a 500-unit throw done is 0.5, the bracket is 1 and the scale is 0.5 × 3 × 1 +
    // 1 = 2.5. At arrival fmod folds 1 to 0, which gives the same scale of 1.
    const float done = std::fmod(1 - remaining / total, 1.0f);
    return std::min(total / 1000, 1.0f) * 3 * (done * 1000 * (1 - done) / 250) + 1;
}

void ThrowObject::swell(float scale) {
    body_->setScale(scale);
    if (tailParticle_) {
        tailParticle_->setStartSize(scale * static_cast<float>(tailStartSize_));
        tailParticle_->setEndSize(scale * static_cast<float>(tailEndSize_));
    }
}

void ThrowObject::showSplashPreview(const eng::Vec2& at) {
    if (!splashPreview_) return;
    splashPreview_->setVisible(false);
    if (!ammoNode_ || !ammoNode_->getInfo() || !ammoNode_->isSelected()) return;
    // Stays hidden through a grenade's rolls; the count reaches 0 at the last landing, so the
    // preview can show during the fuse.
    if (type_ == Grenade && rollsLeft_ > 0) return;
    splashPreview_->setPosition(at);
    splashPreview_->setVisible(true);
}

// A grenade gets here six times: four landings start rolls, the fifth finds 1 left and lights the
// fuse, and the fuse's own call finds 0 and goes on to finish.
void ThrowObject::endedAction() {
    if (type_ == Grenade) {
        const int rolls = rollsLeft_;
        rollsLeft_ = rolls - 1;
        if (rolls > 0) {
            if (!roll(rolls)) {
                // The last landing: it lies still and blinks for 3 s, then explodes.
                moving_ = false;
                // moving_ has to be false during the wait: otherwise the next update would find no
                // distance left, call endedAction and explode at once.
                body_->runAction(eng::Spawn::create(
                    eng::Sequence::create(eng::DelayTime::create(3.0f),
                                          eng::CallFunc::create([this] { endedAction(); })),
                    BattleActions::fuseBlink()));
            }
            return;
        }
    }
    finish();
}

bool ThrowObject::roll(int rollsBefore) {
    Roll next;
    if (!rollAfter(rollsBefore, next)) return false;
    // The new leg starts at the old destination, so swellScale measures this leg alone: over 40
    // units the peak is 1 + 3 × 0.04 = 1.12.
    startPosition_ = destination_;
    speed_ = next.speed;
    destination_ = KvUtil::GetPosition(destination_, launchHeading_, next.distance);
    return true;
}

void ThrowObject::finish() {
    if (callback_) {
        // Moved out and cleared first, so it cannot run twice; it runs before the damage is dealt,
        // while target_ is still held.
        Callback callback = std::move(callback_);
        callback_ = nullptr;
        callback(target_.get());
    }
    if (type_ == Bullet) {
        if (target_) target_->hit(ammoNode_, damage_, launchHeading_);
    } else {
        explode();
    }

    body_->setVisible(false);
    if (explodeParticle_) {
        explodeParticle_->setVisible(true);
        explodeParticle_->resetSystem();
    }
    if (tailParticle_) tailParticle_->stopSystem();
    if (splashPreview_) splashPreview_->runAction(eng::FadeOut::create(0.5f));
    unscheduleUpdate();

    // The wait outlasts the 0.5 s fade and gives the explosion time to show. The clean-up then
    // undoes init's entry in throwObjects and takes the node off its parent last.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] {
                                        removeObject();
                                        if (GameScene* scene = GameScene::Instance())
                                            scene->throwObjects.eraseObject(this);
                                    }),
                                    eng::RemoveSelf::create()));
}

void ThrowObject::explode() {
    SoundMgr::PlayEft(BattleFiles::kBombSound);
    GameScene* scene = GameScene::Instance();
    if (!scene) return;
    const eng::RefVector<EnemyNode> found =
        scene->getRangeInEnemy(getPosition(), static_cast<int>(splashRange_),
                               static_cast<int>(launchHeading_), static_cast<int>(splashAngle_));
    // The loop has its own list, so a hit that changes the scene's enemies does not disturb it.
    // Each enemy is struck in the direction from the blast to itself.
    for (EnemyNode* enemy : found)
        enemy->hit(ammoNode_, damage_, KvUtil::GetRotation(getPosition(), enemy->getPosition()));
}

void ThrowObject::removeObject() {
    target_.reset();
    if (splashPreview_) {
        splashPreview_->removeFromParent();
        splashPreview_ = nullptr;
    }
}
