// One projectile on the battle field: a weapon's bullet, shell, missile or grenade, or an enemy's shot at
// the wall. It flies straight at its destination (a point, or an enemy it follows), lobbed kinds swell
// on the way, and on arrival it hits or explodes, lingers a second and removes itself.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class AmmoNode;
class EnemyNode;
class KvSprite;

namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class ThrowObject : public eng::Node {
public:
    enum ThrowType : int {
        Bullet = 1,
        Cannon = 2,
        Missile = 3,
        Grenade = 4,
    };
    using Callback = std::function<void(EnemyNode*)>;

    // A new projectile, already in the scene's list of projectiles; null without a running scene.
    static ThrowObject* create();
    ~ThrowObject() override;
    bool init() override;
    void update(float dt) override;

    // Before setData, so that the weapon's particles are made.
    void setAmmoNode(AmmoNode* ammo) { ammoNode_ = ammo; }
    AmmoNode* getAmmoNode() const { return ammoNode_; }
    // Offset added to the destination every frame.
    void setAddPosition(const eng::Vec2& offset) { addPosition_ = offset; }
    // Follows this enemy (held until the projectile is removed).
    void setData(ThrowType type, EnemyNode* target);
    // Flies to this point.
    void setData(ThrowType type, const eng::Vec2& destination);
    void setDamageData(double damage, float splashRange, float splashAngle);
    // Launches; the callback runs once on the final arrival with the target (or null).
    void startAction(Callback callback);
    // Arrival: a grenade's roll or fuse, or the hit or explosion.
    void endedAction();
    // Lets the target go and takes the splash preview off the field.
    void removeObject();

    // Scale of a lobbed projectile with `remaining` of `total` still to fly: 1 at both ends, largest half
    // way (1 + 3 × min(total / 1000, 1)).
    static float swellScale(float remaining, float total);

    ThrowType getType() const { return type_; }
    float getSpeed() const { return speed_; }
    float getLaunchHeading() const { return launchHeading_; }
    int getRollsLeft() const { return rollsLeft_; }
    bool isMoving() const { return moving_; }
    EnemyNode* getTarget() const { return target_.get(); }
    const eng::Vec2& getDestination() const { return destination_; }
    eng::Sprite* getBody() const { return body_; }
    KvSprite* getSplashPreview() const { return splashPreview_; }
    eng::ParticleSystem* getTailParticle() const { return tailParticle_; }
    eng::ParticleSystem* getExplodeParticle() const { return explodeParticle_; }

private:
    void setUp(ThrowType type);
    void swell(float scale);
    void showSplashPreview(const eng::Vec2& at);
    // The grenade's next leg along its launch heading; false once it has no roll left.
    bool roll(int rollsBefore);
    void explode();
    void finish();

    Callback callback_;
    ThrowType type_ = Bullet;
    float launchHeading_ = 0;
    float speed_ = 0;
    int rollsLeft_ = 0;
    bool moving_ = false;
    eng::Vec2 startPosition_;
    eng::Vec2 destination_;
    eng::Vec2 addPosition_;
    eng::RefPtr<EnemyNode> target_;
    AmmoNode* ammoNode_ = nullptr;
    double damage_ = 0;
    float splashRange_ = 0;
    float splashAngle_ = 0;
    int tailStartSize_ = 0;
    int tailEndSize_ = 0;
    KvSprite* splashPreview_ = nullptr;
    eng::Sprite* body_ = nullptr;
    eng::ParticleSystem* tailParticle_ = nullptr;
    eng::ParticleSystem* explodeParticle_ = nullptr;
};
