// One of the five weapon slots on the wall: shows its weapon as a cell, keeps a barrel on the wall's top
// edge that turns to its target and recoils, and fires bursts at the nearest enemy in range (or, for the
// grenade launcher, at random points). Parts fitted to the weapon raise its values.
#pragma once

#include "battle/ThrowObject.h"
#include "catalogue/FittedWeapon.h"
#include "catalogue/GameTypes.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"

class CellItem;
class EnemyNode;
class InfoAmmo;
class InfoPart;

namespace eng {
class Action;
class ParticleSystem;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
}  // namespace eng

class AmmoNode : public eng::Node {
public:
    static constexpr int kPartSlots = FittedWeapon::kPartSlots;

    // What a hit of this slot's weapon carries, with its parts counted. Read once per shot (the parts
    // are looked up through the profile, and a sector shot hits many enemies) and cleared when the slot
    // is emptied, so a projectile still in flight then carries no parts.
    struct HitParts {
        struct Effect {
            bool fitted = false;
            float prob = 0;
            float value = 0;
        };
        float criticalPer = 0;
        float criticalDmg = 0;
        // Part kinds 6 to 10 (weaken, stun, stop, slow, push back).
        Effect effects[5];
        static constexpr int kFirstKind = PART_WEAKEN;
    };

    static AmmoNode* create();
    ~AmmoNode() override;
    bool init() override;
    void update(float dt) override;
    // The cell names this slot as its user object while the slot is on the running scene (a tap finds
    // the slot through it); off the scene it lets go, so the two never hold each other for good.
    void onEnter() override;
    void onExit() override;

    virtual float getCurrentDelay() const { return currentDelay_; }
    virtual void setCurrentDelay(float delay) { currentDelay_ = delay; }
    virtual float getAttackDelay() const { return attackDelay_; }
    virtual void setAttackDelay(float delay) { attackDelay_ = delay; }
    virtual int getAttackCount() const { return attackCount_; }
    virtual void setAttackCount(int count) { attackCount_ = count; }
    virtual InfoAmmo* getInfo() const { return info_; }
    virtual void setInfo(InfoAmmo* info) { info_ = info; }
    virtual eng::Node* getField() const { return field_; }
    virtual void setField(eng::Node* field) { field_ = field; }
    virtual eng::Node* getWall() const { return wall_; }
    virtual void setWall(eng::Node* wall) { wall_ = wall; }
    // The target is held (retained), so a burst never aims at an enemy that was freed meanwhile.
    virtual EnemyNode* getTarget() const { return target_.get(); }
    virtual void setTarget(EnemyNode* target) { target_.reset(target); }
    virtual const eng::Vec2& getDefaultBarPosition() const { return defaultBarPosition_; }
    virtual void setDefaultBarPosition(const eng::Vec2& position) { defaultBarPosition_ = position; }
    virtual int getSlot() const { return slot_; }
    virtual void setSlot(int slot) { slot_ = slot; }

    // Equips a weapon, or empties the slot with null.
    void setAmmo(InfoAmmo* ammo);

    // With parts false: the weapon's own value; with true: the fitted parts count. 0 for an empty slot.
    double getDamage(bool parts) const;
    float getDelay(bool parts) const;
    float getRange(bool parts) const;
    float getSplashRange(bool parts) const;
    float getSplashAngle(bool parts = false) const;
    float getCriticalPer(bool parts) const;
    float getCriticalDmg(bool parts) const;
    // The equipped weapon with this slot's parts; only while a weapon is equipped.
    FittedWeapon getFitted() const;
    // The slot's damage per second with its parts; 0 for an empty slot.
    double getDps() const;

    // The first fitted part of that kind, in part-slot order; null without a weapon or such a part.
    InfoPart* getEquipPart(E_Part kind) const;
    float getFindPartValue(E_Part kind) const;
    float getFindPartProb(E_Part kind) const;

    const HitParts& getHitParts() const { return hitParts_; }

    // The shotgun and the flamethrower hit a sector at once.
    bool isSplashNode() const;
    // A target is set and alive.
    bool isTarget() const;
    bool isAttackEnabled();
    bool isAttackDelay() const;
    bool isAttackRange(EnemyNode* enemy) const;
    bool isFindTarget();
    void attack();

    // The slot is selected: its cell's selection frame is shown.
    bool isSelected() const;
    CellItem* getCell() const { return cell_; }
    eng::Scale9Sprite* getBar() const { return bar_; }
    eng::Node* getRangeRing() const { return rangeRing_; }
    eng::ProgressTimer* getSplashSector() const { return splashSector_; }
    eng::Scale9Sprite* getPartBox(int index) const { return partBoxes_[index]; }
    eng::Sprite* getPartIcon(int index) const { return partIcons_[index]; }
    eng::ParticleSystem* getShotParticle() const { return shotParticle_; }

private:
    void placeOnField();
    void drawPartBoxes();
    // One projectile of this slot, aimed at an enemy it follows or at a point.
    ThrowObject* launch();
    void fireAtTarget(ThrowObject::ThrowType type);
    void fireAtPoint(ThrowObject::ThrowType type, const eng::Vec2& point);
    void hitSector();
    // Where the next missile of a burst lands: the target's place, scattered from the second shot on.
    eng::Vec2 missilePoint() const;
    eng::Vec2 grenadePoint() const;
    void recoil();
    void readHitParts();
    // The burst of the equipped weapon: its shots with their gaps, built once per weapon.
    eng::Action* buildBurst() const;

    CellItem* cell_ = nullptr;
    eng::Scale9Sprite* bar_ = nullptr;
    eng::Node* rangeRing_ = nullptr;
    eng::ProgressTimer* splashSector_ = nullptr;
    eng::Scale9Sprite* partBoxes_[kPartSlots] = {};
    eng::Sprite* partIcons_[kPartSlots] = {};
    const eng::RefVector<EnemyNode>* enemies_ = nullptr;
    float currentDelay_ = 0;
    float attackDelay_ = 0;
    int attackCount_ = 0;
    InfoAmmo* info_ = nullptr;
    eng::Node* field_ = nullptr;
    eng::Node* wall_ = nullptr;
    eng::RefPtr<EnemyNode> target_;
    eng::Vec2 defaultBarPosition_;
    int slot_ = 0;
    eng::ParticleSystem* shotParticle_ = nullptr;
    eng::RefPtr<eng::Action> burst_;
    HitParts hitParts_;
};
