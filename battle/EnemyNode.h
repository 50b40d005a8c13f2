// One enemy on the battle field: walks down to its attack range, strikes the wall at its own interval
// (in melee or with a thrown shot), takes weapon hits with their critical rolls and part effects, and on
// death plays its effect, drops goods that fly to the player and counts a kill.
#pragma once

#include <map>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoEffect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class AmmoNode;
class InfoEnemy;
class KvSprite;

namespace eng {
class Action;
class Sprite;
class Scale9Sprite;
class ParticleSystem;
}  // namespace eng

class EnemyNode : public eng::Node {
public:
    enum State : int {
        Idle = 0,
        Move = 1,
        Attack = 2,
        Die = 3,
        Removed = 4,
    };

    static EnemyNode* create();
    ~EnemyNode() override;
    bool init() override;
    void update(float dt) override;

    virtual E_Enemy getEnemyType() const { return enemyType_; }
    virtual void setEnemyType(E_Enemy type) { enemyType_ = type; }
    virtual int getEnemyLevel() const { return enemyLevel_; }
    virtual void setEnemyLevel(int level) { enemyLevel_ = level; }
    virtual int getEnemyGrade() const { return enemyGrade_; }
    virtual void setEnemyGrade(int grade) { enemyGrade_ = grade; }
    virtual float getCurrentDelay() const { return currentDelay_; }
    virtual void setCurrentDelay(float delay) { currentDelay_ = delay; }
    virtual StageMode getEnemyMode() const { return enemyMode_; }
    virtual void setEnemyMode(StageMode mode) { enemyMode_ = mode; }

    // grade and level are the stage grade and stage level at the spawn.
    void setEnemyData(E_Enemy kind, int grade, int level, StageMode mode);
    // A weapon's hit; angle is the heading from the hitter to this enemy (used by push-back).
    void hit(AmmoNode* ammo, double damage, float angle);

    // Alive: idle, walking or attacking, on the field. One taken off the field (its children dropped)
    // is no longer in the battle, whatever still holds it.
    bool isValid() const { return (state_ == Idle || state_ == Move || state_ == Attack) && getParent(); }
    bool isEffect(int kind) const;
    InfoEffect* getEffect(int kind) const;
    bool isAttackRange() const;
    bool isAttackDelay() const;
    eng::Node* getField() const;
    void changeAnimation(State state, bool force = false);
    void move(float dt);
    void attack();
    void drawHp();
    // x is not used.
    void applyEffect(int kind, float value, float x, float angle);
    void disableEffect(int kind);
    void pushEnemy(float angle, float distance);
    // flag is not used.
    void actionDamage(AmmoNode* ammo, double damage, bool flag = false);
    void actionKillEffect();
    void actionGetGoods(E_Goods goods);

    State getState() const { return state_; }
    InfoEnemy* getInfo() const { return info_; }
    double getHp() const { return hp_; }
    double getMaxHp() const { return maxHp_; }
    eng::Sprite* getBody() const { return body_; }
    eng::Scale9Sprite* getHpBar() const { return hpBarBack_; }
    KvSprite* getHpBarFill() const { return hpBarFill_; }
    // The effect icon standing for that part kind (6 to 9), or null.
    eng::Sprite* getEffectIcon(int kind) const;
    int getRangeJitter() const { return rangeJitter_; }

    // Coins or rubies of one drop: a chance above 1 gives its whole part for sure and its fraction when
    // roll (in [0, 1)) does not exceed it.
    static int dropCount(float probability, float roll);

    // Kinds 7, 9, 8 and 6, in the order their icons are built.
    static constexpr int kEffectIconKinds[4] = {7, 9, 8, 6};

private:
    // Ends every effect that is still running (the body resumes, the icons hide).
    void endActiveEffects();
    // The killing hit: death animation and effect, the drops and the kill mission.
    void die();
    // A drop icon has landed: the goods are credited and their text rises where it lies.
    static void collectGoods(E_Goods goods, double amount, const eng::Vec2& at);

    State state_ = Idle;
    InfoEnemy* info_ = nullptr;
    eng::Sprite* body_ = nullptr;
    eng::Scale9Sprite* hpBarBack_ = nullptr;
    KvSprite* hpBarFill_ = nullptr;
    eng::Sprite* effectIcons_[4] = {};
    double maxHp_ = 0;
    double hp_ = 0;
    std::map<int, eng::RefPtr<InfoEffect>> effects_;
    eng::RefPtr<eng::Action> idleAction_;
    eng::RefPtr<eng::Action> moveAction_;
    eng::RefPtr<eng::Action> attackAction_;
    eng::RefPtr<eng::Action> dieAction_;
    eng::ParticleSystem* dieParticle_ = nullptr;
    int rangeJitter_ = 0;
    int speedJitter_ = 0;
    // The record's range with the jitter, its attack delay and its speed with the jitter.
    float reach_ = 0;
    float attackDelay_ = 0;
    float walkSpeed_ = 0;
    E_Enemy enemyType_ = E_Enemy(0);
    int enemyLevel_ = 0;
    int enemyGrade_ = 0;
    float currentDelay_ = 0;
    StageMode enemyMode_ = STAGE_MODE_NORMAL;
};
