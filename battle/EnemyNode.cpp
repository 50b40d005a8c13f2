/*
 * Runs an enemy from its set-up through walking, attacking and being hit to its death and the
 * goods it drops. setEnemyData prepares the actions and values that the rest relies on, so it
 * comes after init and before the first step. Each frame, update counts down the hit marks and
 * part effects and then picks Move, Idle or Attack; changeAnimation records the state and runs a
 * copy of the matching action. Callbacks inside those actions drive the next step: the attack's
 * deals the blow, and the death's sets the Removed state. Damage comes in through hit, which calls
 * die when no HP is left.
 */
#include "battle/EnemyNode.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "battle/AmmoNode.h"
#include "battle/BattleActions.h"
#include "battle/BattleFiles.h"
#include "battle/GameScene.h"
#include "battle/ParticleLibrary.h"
#include "battle/ThrowObject.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoEnemy.h"
#include "catalogue/InfoPart.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "services/SoundMgr.h"
#include "ui/KvSprite.h"
#include "ui/KvUtil.h"
#include "ui/ToolkitFiles.h"

namespace {

// The height at which walking ends and thrown shots land; an enemy's reach is measured from here.
constexpr float kWallTop = 208;
constexpr float kFrameDelay = 0.1f;
// Seconds a part effect lasts; a further hit with the same effect starts them anew.
constexpr float kEffectTime = 1.0f;
constexpr float kIconStep = 13;
// After a hit the HP bar shows 3 s, then fades out over 0.5 s; the body flashes from black to white
// and back, 0.1 s each way. Both run on the enemy's own clock, so a hit allocates nothing.
constexpr float kHpBarShown = 3.0f;
constexpr float kHpBarFade = 0.5f;
constexpr float kFlashHalf = 0.1f;
const eng::Color3B kBlack(0, 0, 0);

eng::Animate* animate(int kind, const char* pose, std::initializer_list<int> frames) {
    std::vector<std::string> names;
    for (int frame : frames)
        names.push_back(BattleFiles::EnemyFrame(kind, pose, frame));
    return eng::Animate::create(eng::Animation::createWithSpriteFrameNames(names, kFrameDelay));
}

// The kinds whose death is the second, larger burst.
bool diesWithSecondEffect(int kind) {
    switch (kind) {
        case 7:
        case 8:
        case 10:
        case 13:
        case 17:
        case 18:
        case 19:
        case 20:
            return true;
        default:
            return false;
    }
}

// The kill mission of a stage mode.
int killMission(StageMode mode) {
    switch (mode) {
        case STAGE_MODE_FEW:
            return MISSION_KILL_FEW;
        case STAGE_MODE_MANY:
            return MISSION_KILL_MANY;
        default:
            return MISSION_KILL_NORMAL;
    }
}

// Readies a pooled number label (the pools hold bitmap-font labels): its text, place, size and colour.
void styleNumber(eng::Label* label, const std::string& text, const eng::Vec2& at, float size,
                 const eng::Color3B& colour) {
    label->setString(text);
    label->setPosition(at);
    // Callers pass the plain size; the player's number scale is applied here.
    label->setBMFontSize(size * UserInfo::Instance()->options.numberScale());
    label->setColor(colour);
}

}  // namespace

EnemyNode* EnemyNode::create() {
    return eng::createAutoreleased<EnemyNode>();
}

EnemyNode::~EnemyNode() = default;

bool EnemyNode::init() {
    if (!Node::init()) return false;
    // The node's position is the middle of its bottom edge, so its y can be compared directly with
    // the wall's top.
    setAnchorPoint(eng::Vec2(0.5f, 0));

    body_ = eng::Sprite::create();
    body_->setAnchorPoint(eng::Vec2(0.5f, 0));
    body_->setColor(kBlack);
    addChild(body_);

    hpBarBack_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    if (!hpBarBack_) return false;
    hpBarBack_->setColor(kBlack);
    hpBarBack_->setAnchorPoint(eng::Vec2(0, 0));
    // Lets one opacity set on the bar's back fade the fill and the effect icons with it.
    hpBarBack_->setCascadeOpacityEnabled(true);
    hpBarBack_->setVisible(false);
    addChild(hpBarBack_);

    hpBarFill_ = KvSprite::createWithSpriteFrameName(toolkit::kDotFrame);
    hpBarFill_->setColor(eng::Color3B(255, 0, 0));
    hpBarFill_->setAnchorPoint(eng::Vec2(0, 0));
    hpBarFill_->setPosition(2, 2);
    hpBarFill_->setProgressType(KvSprite::TypeBar);
    hpBarFill_->setPercentage(100);
    hpBarBack_->addChild(hpBarFill_);

    for (int i = 0; i < 4; ++i) {
        const int kind = kEffectIconKinds[i];
        eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
        icon->setColor(kBlack);
        icon->setAnchorPoint(eng::Vec2(0, 0));
        icon->setPosition(0, 13);
        icon->setScale(12);
        icon->setVisible(false);
        icon->setCascadeOpacityEnabled(true);
        // getEffectIcon finds the icon of an effect by this tag.
        icon->setTag(kind);
        if (eng::Sprite* picture =
                eng::Sprite::createWithSpriteFrameName(GameMgr::GetResourcesPath(RESOURCES_PART, kind))) {
            picture->setPosition(icon->getContentSize().width * 0.5f, icon->getContentSize().height * 0.5f);
            // The picture is a child of the icon, so both scales multiply: one 128 wide shows at
            // 128 / 128 * 12 = 12.
            picture->setScale(1.0f / 128);
            icon->addChild(picture);
        }
        hpBarBack_->addChild(icon);
        effectIcons_[i] = icon;
    }

    scheduleUpdate();
    return true;
}

void EnemyNode::setEnemyData(E_Enemy kind, int grade, int level, StageMode mode) {
    // Set directly and not through changeAnimation, because the actions it would run are only
    // built below.
    state_ = Idle;
    info_ = GameMgr::GetEnemyInfo(kind);
    enemyType_ = kind;
    enemyGrade_ = grade;
    // Folds the grade into the level, 1000 levels to a grade: level 5 stays 5 in grade 1 and
    // becomes 1005 in grade 2.
    enemyLevel_ = level + grade * 1000 - 1000;
    enemyMode_ = mode;

    // These four actions are patterns: changeAnimation runs clones of them on the body. The
    // callbacks may capture this because the body they run on is a child of this enemy.
    moveAction_.reset(eng::RepeatForever::create(animate(kind, BattleFiles::kMovePose, {1, 2})));
    attackAction_.reset(eng::Sequence::create(animate(kind, BattleFiles::kAttackPose, {1, 2}),
                                              eng::CallFunc::create([this] { attack(); }),
                                              animate(kind, BattleFiles::kAttackPose, {1})));
    idleAction_.reset(eng::RepeatForever::create(eng::DelayTime::create(3.0f)));
    // Only the body is hidden; the enemy node stays for 5 s more, so that the death particle, its
    // child, can play before the state becomes Removed.
    dieAction_.reset(eng::Sequence::create(eng::Hide::create(), eng::DelayTime::create(5.0f),
                                           eng::CallFunc::create([this] { state_ = Removed; })));

    body_->setSpriteFrame(BattleFiles::EnemyFrame(kind, BattleFiles::kMovePose, 1));
    const eng::Size bodySize = body_->getContentSize();
    setContentSize(bodySize);
    body_->setPosition(bodySize.width * 0.5f, 0);

    hpBarBack_->setVisible(false);
    hpBarBack_->setContentSize(eng::Size(bodySize.width, 12));
    hpBarBack_->setPosition(0, bodySize.height + 4);
    // The fill sits at (2, 2) in the bar, so it is scaled to the bar's size less 4 each way: a
    // body 60 wide gives 56 by 8.
    hpBarFill_->setScale(bodySize.width - 4, 12 - 4);
    hpBarFill_->setPercentage(100);

    maxHp_ = hp_ = info_->getMaxHp(enemyGrade_, enemyLevel_, enemyMode_);
    // Small random differences keep enemies of one kind from walking in step and halting on one
    // line.
    rangeJitter_ = eng::Random::rangeInt(-10, 0);
    speedJitter_ = eng::Random::rangeInt(-10, 10);
    // The record's values are read once: every frame of every enemy needs them.
    reach_ = info_->getRange();
    // A range of 0 takes no jitter. Walking stops at the wall's top, where the distance is 0, so a
    // reach below 0 would never be met and the enemy would not attack.
    if (reach_ > 0) reach_ += static_cast<float>(rangeJitter_);
    attackDelay_ = info_->getDelay();
    walkSpeed_ = info_->getSpeed() + static_cast<float>(speedJitter_);

    switch (mode) {
        case STAGE_MODE_FEW:
            setScale(2.0f);
            break;
        case STAGE_MODE_MANY:
            setScale(0.8f);
            break;
        default:
            setScale(1.0f);
            break;
    }
}

// The order matters: place and hit marks are handled for dying enemies too, effects run out before
// they are asked about, and stun and a running attack both end the step before a new state is
// chosen.
void EnemyNode::update(float dt) {
    if (eng::Node* field = getField()) {
        const float half = getContentSize().width * 0.5f;
        if (getPositionX() - half < 0) setPositionX(half);
        if (getPositionX() + half > field->getContentSize().width)
            setPositionX(field->getContentSize().width - half);
    }
    // Comes before the return below so that the HP bar goes on fading once the enemy is no longer
    // valid.
    stepHitMarks(dt);
    if (!info_ || !isValid()) return;

    for (auto& [kind, effect] : effects_) {
        if (effect->getTime() <= 0) continue;
        effect->setTime(effect->getTime() - dt);
        // Reached once per run of an effect, on the frame its time falls to 0 or below; the entry
        // stays in the map for reuse.
        if (effect->getTime() <= 0) disableEffect(kind);
    }
    // A stunned enemy neither walks nor gathers attack delay.
    if (isEffect(PART_STUN)) return;
    // An attack is left to reach its callback, which resets the delay and the state. Without this
    // return, an enemy pushed out of range in mid-attack would switch to Move and lose the blow.
    if (state_ == Attack) return;

    if (!isAttackRange()) {
        changeAnimation(Move);
        move(dt);
        return;
    }
    // The wait counts only within range. Starting from 0 with a delay of 1 s and frames of 0.25 s,
    // four frames are spent in Idle and the fifth attacks.
    if (currentDelay_ < attackDelay_) {
        currentDelay_ += dt;
        changeAnimation(Idle);
    } else {
        changeAnimation(Attack);
    }
}

void EnemyNode::stepHitMarks(float dt) {
    if (flashTime_ > 0) {
        // Stopping at exactly 0 makes the last colour set a full black.
        flashTime_ = std::max(0.0f, flashTime_ - dt);
        // Brightness climbs in the first half and falls in the second. From a start of 0.2 s, 0.15
        // left gives (0.2 - 0.15) / 0.1 = 0.5, 0.1 left gives 1, and 0.05 left gives 0.5 again.
        const float white =
            flashTime_ > kFlashHalf ? (2 * kFlashHalf - flashTime_) / kFlashHalf : flashTime_ / kFlashHalf;
        const auto level = static_cast<std::uint8_t>(255 * white);
        body_->setColor(eng::Color3B(level, level, level));
    }
    if (hpBarTime_ > 0) {
        hpBarTime_ -= dt;
        if (hpBarTime_ <= 0) {
            hpBarTime_ = 0;
            hpBarBack_->setVisible(false);
        } else if (hpBarTime_ < kHpBarFade) {
            // Opacity follows the time left within the fade: 0.25 s of 0.5 s gives 127.
            hpBarBack_->setOpacity(static_cast<std::uint8_t>(255 * hpBarTime_ / kHpBarFade));
        }
    }
}

// An effect that has run out is still in the map with no time left, so finding the entry is not
// enough.
bool EnemyNode::isEffect(int kind) const {
    const InfoEffect* effect = getEffect(kind);
    return effect && effect->getTime() > 0;
}

InfoEffect* EnemyNode::getEffect(int kind) const {
    auto found = effects_.find(kind);
    return found == effects_.end() ? nullptr : found->second.get();
}

bool EnemyNode::isAttackRange() const {
    // Only the height counts. With a reach of 93 the enemy may attack from y = 301 downwards, as
    // 301 - 208 = 93.
    return getPositionY() - kWallTop <= reach_;
}

bool EnemyNode::isAttackDelay() const {
    return currentDelay_ >= attackDelay_;
}

// Null while there is no battle scene, so callers have to check it.
eng::Node* EnemyNode::getField() const {
    GameScene* scene = GameScene::Instance();
    return scene ? scene->getField() : nullptr;
}

void EnemyNode::changeAnimation(State state, bool force) {
    // update asks for the same state frame after frame; without this the animation would start
    // over each time and never get past its first picture. With force it restarts on purpose.
    if (!force && state == state_) return;
    state_ = state;
    // Clears the body's actions only; a push runs on the enemy node itself and carries on.
    body_->stopAllActions();
    eng::Action* action = nullptr;
    switch (state) {
        case Idle:
            action = idleAction_.get();
            break;
        case Move:
            action = moveAction_.get();
            break;
        case Attack:
            action = attackAction_.get();
            break;
        case Die:
            action = dieAction_.get();
            break;
        case Removed:
            break;
    }
    if (action) body_->runAction(action->clone());
}

void EnemyNode::move(float dt) {
    if (isEffect(PART_STOP)) return;
    float step = walkSpeed_ * GameMgr::GetStageModeSpeedRate(enemyMode_) * dt;
    // The slow effect's value is a factor on the step: a step of 4 with a value of 0.5 becomes 2.
    if (isEffect(PART_SLOW)) step *= getEffect(PART_SLOW)->getValue();
    // A long frame could carry the enemy past the wall, so its height is held at the wall's top.
    setPositionY(std::max(kWallTop, getPositionY() - step));
}

void EnemyNode::attack() {
    // Delay and state are reset before the first possible return, so that the enemy can go on to
    // its next attack whatever happens below.
    currentDelay_ = 0;
    changeAnimation(Idle);
    GameScene* scene = GameScene::Instance();
    if (!scene) return;
    double power = info_->getPower(enemyGrade_, enemyLevel_, enemyMode_);
    // Kinds below 11 strike the wall at once; the others throw a bullet, and the wall is hit when
    // it lands.
    if (enemyType_ < 11) {
        scene->hitWall(power, getPosition());
        return;
    }
    if (isEffect(PART_WEAKEN)) power *= getEffect(PART_WEAKEN)->getValue();
    // The shot flies straight down to the wall's top, at the x the enemy has now.
    const eng::Vec2 landing(getPositionX(), kWallTop);
    ThrowObject* shot = ThrowObject::create();
    if (!shot) return;
    shot->setPosition(getPosition());
    shot->setData(ThrowObject::Bullet, landing);
    scene->getField()->addChild(shot, 100);
    // Captures only values: the enemy may be gone when the shot lands.
    shot->startAction([power, landing](EnemyNode*) {
        if (GameScene* current = GameScene::Instance()) current->hitWall(power, landing);
    });
}

// Applies the critical roll, then the HP loss, then the fitted parts. The HP is checked last, so a
// deadly hit still shows its number and die can end the effects that this same hit started.
void EnemyNode::hit(AmmoNode* ammo, double damage, float angle) {
    if (!isValid() || !info_) return;

    // A hit without a weapon behind it carries no parts.
    static const AmmoNode::HitParts kNoParts;
    const AmmoNode::HitParts& parts = ammo ? ammo->getHitParts() : kNoParts;
    const double critical = parts.criticalPer;
    // The roll starts at 0.01, so a critical chance of 0 never succeeds. With a chance of 0.25,
    // rolls up to 0.25 do, and a criticalDmg of 2 then turns 40 damage into 80.
    const double roll = std::uniform_real_distribution<double>(0.01, 1.0)(eng::Random::engine());
    if (critical >= roll) damage *= parts.criticalDmg;
    hp_ -= damage;
    drawHp();

    for (int i = 0; i < 5; ++i) {
        const AmmoNode::HitParts::Effect& effect = parts.effects[i];
        if (!effect.fitted) continue;
        const int kind = AmmoNode::HitParts::kFirstKind + i;
        // A draw of 0 becomes 0.001, so a part with probability 0 fails even on the lowest draw.
        const double chance = eng::Random::raw01() * 0.999 + 0.001;
        if (effect.prob < chance) continue;
        if (kind == PART_PUSH)
            pushEnemy(angle, effect.value);
        else
            applyEffect(kind, effect.value, 0, angle);
    }

    // The flash starts from black, so a hit during an earlier flash begins it again from there;
    // with calm effects chosen no new flash is started.
    body_->setColor(kBlack);
    if (!UserInfo::Instance()->options.calmEffects) flashTime_ = 2 * kFlashHalf;
    actionDamage(ammo, damage);

    if (hp_ <= 0) die();
}

void EnemyNode::die() {
    // drawHp has just set the full 3.5 s; cutting that to the fade time makes the bar start fading
    // at once.
    hpBarTime_ = std::min(hpBarTime_, kHpBarFade);
    // A stunned body is paused and would never run its death action.
    endActiveEffects();
    changeAnimation(Die);
    actionKillEffect();
    actionGetGoods(GOODS_GOLD);
    actionGetGoods(GOODS_COIN);
    actionGetGoods(GOODS_RUBY);
    UserInfo::Instance()->addMissionCount(killMission(enemyMode_), 1);
    if (GameScene* scene = GameScene::Instance()) scene->countKill(enemyMode_);
}

void EnemyNode::endActiveEffects() {
    for (auto& [kind, effect] : effects_) {
        if (effect->getTime() <= 0) continue;
        effect->setTime(0);
        disableEffect(kind);
    }
}

void EnemyNode::drawHp() {
    float percent = 0;
    // Damage beyond the HP left shows an empty bar and not a negative one, and a maximum of 0 is
    // not divided by. 30 of 120 HP gives 25.
    if (hp_ != 0 && maxHp_ != 0) percent = static_cast<float>(std::clamp(hp_ / maxHp_ * 100, 0.0, 100.0));
    hpBarFill_->setPercentage(percent, 0.25f);
    hpBarBack_->setVisible(true);
    hpBarBack_->setOpacity(255);
    hpBarTime_ = kHpBarShown + kHpBarFade;
}

void EnemyNode::actionDamage(AmmoNode* ammo, double damage, bool) {
    GameScene* scene = GameScene::Instance();
    // Numbers rise only for hits from the slot the player has selected.
    if (!scene || !ammo || !ammo->isSelected()) return;
    eng::Label* label = scene->getDmgLabel();
    styleNumber(label, "-" + KvUtil::ToShortString(damage),
                eng::Vec2(getPositionX(), getPositionY() + getContentSize().height * 0.5f), 28,
                eng::Color3B(255, 0, 0));
    scene->runFloatUp(label);
}

// An effect does not stack: applying it again replaces its value and restarts its time. A push has
// no duration, so it is carried out at once and leaves no entry.
void EnemyNode::applyEffect(int kind, float value, float, float angle) {
    if (kind == PART_PUSH) {
        pushEnemy(angle, value);
        return;
    }
    eng::RefPtr<InfoEffect>& effect = effects_[kind];
    // The map's operator[] makes an empty entry on first use; the object put there then serves
    // later hits as well.
    if (!effect) effect.reset(eng::autoreleased(new InfoEffect()));
    effect->setKind(kind);
    effect->setValue(value);
    effect->setTime(kEffectTime);
    // Pausing holds the body's running action where it is, so an attack under way continues after
    // disableEffect resumes it.
    if (kind == PART_STUN) body_->pause();

    // The other icons move one step right and the new one takes the left end: slow applied after
    // stun stands at 0, with stun at 13.
    for (eng::Sprite* icon : effectIcons_)
        icon->setPositionX(icon->getPositionX() + kIconStep);
    // Null for a kind that has no icon, in which case nothing is shown.
    if (eng::Sprite* icon = getEffectIcon(kind)) {
        icon->setVisible(true);
        icon->setPositionX(0);
    }
}

void EnemyNode::disableEffect(int kind) {
    if (kind == PART_STUN) body_->resume();
    if (eng::Sprite* icon = getEffectIcon(kind)) icon->setVisible(false);
}

eng::Sprite* EnemyNode::getEffectIcon(int kind) const {
    for (eng::Sprite* icon : effectIcons_)
        if (icon->getTag() == kind) return icon;
    return nullptr;
}

void EnemyNode::pushEnemy(float angle, float distance) {
    // Runs on the enemy node, not the body, so neither a change of animation nor the pause of a
    // stun stops it.
    runAction(eng::MoveTo::create(0.1f, KvUtil::GetPosition(getPosition(), angle, distance)));
}

void EnemyNode::actionKillEffect() {
    const bool second = diesWithSecondEffect(enemyType_);
    dieParticle_ = ParticleLibrary::create(second ? BattleFiles::kBigDieParticle : BattleFiles::kDieParticle);
    // Without its particle the enemy still dies, with the sound alone.
    if (dieParticle_) {
        dieParticle_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        dieParticle_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        addChild(dieParticle_, 1);
        dieParticle_->resetSystem();
    }
    SoundMgr::PlayEft(second ? BattleFiles::kBigDieSound : BattleFiles::kDieSound);
}

// Splits a probability above 1 into sure drops and one last chance: 2.3 gives two sure drops and a
// third when the roll is at most 0.3. Exactly 1 skips the loop and leaves it to the roll, which
// passes up to 1.
int EnemyNode::dropCount(float probability, float roll) {
    int sure = 0;
    while (probability > 1) {
        probability -= 1;
        ++sure;
    }
    return roll <= probability ? sure + 1 : sure;
}

// Gold has a fixed amount per enemy, while coins and rubies are rolled as whole numbers. The icon
// hops for 0.75 s and rests for 0.5 s before the goods are credited, then fades for 0.5 s and
// hides, which frees it for the pool.
void EnemyNode::actionGetGoods(E_Goods goods) {
    double amount = 0;
    switch (goods) {
        case GOODS_GOLD:
            amount = GameMgr::GetEnemyGoldRate(enemyGrade_, enemyLevel_, enemyMode_) * 100;
            break;
        case GOODS_COIN:
            amount = dropCount(GameMgr::GetStageModeCoinProb(enemyMode_), eng::Random::rangeReal(0, 1));
            break;
        case GOODS_RUBY:
            amount = dropCount(GameMgr::GetStageModeRubyProb(enemyMode_), eng::Random::rangeReal(0, 1));
            break;
        default:
            return;
    }
    GameScene* scene = GameScene::Instance();
    if (amount == 0 || !scene) return;

    const int side = eng::Random::rangeInt(0, 1) == 0 ? 1 : -1;
    // Each of the three jumps moves by this much, so a hop of 20 carries the icon 60 to one side.
    const eng::Vec2 hop(static_cast<float>(side * eng::Random::rangeInt(10, 30)), 0);

    eng::Sprite* icon = scene->getDropIcon();
    // Shown at once to mark it as taken; die asks for up to three icons in a row and would
    // otherwise get the same one again.
    icon->setVisible(true);
    icon->setPosition(getPosition());
    icon->setScale(0.5f);
    // The fade of an earlier use left the icon at opacity 0.
    icon->setOpacity(255);
    icon->setSpriteFrame(GameMgr::GetResourcesPath(RESOURCES_GOODS, goods));
    // The icon outlives this enemy: the credit captures only the goods and the icon it runs on.
    icon->runAction(eng::Sequence::create(
        eng::JumpBy::create(0.25f, hop, 50, 1), eng::JumpBy::create(0.25f, hop, 20, 1),
        eng::JumpBy::create(0.25f, hop, 5, 1), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([goods, amount, icon] { collectGoods(goods, amount, icon->getPosition()); }),
        eng::FadeOut::create(0.5f), eng::Hide::create()));
}

void EnemyNode::collectGoods(E_Goods goods, double amount, const eng::Vec2& at) {
    // The profile is credited before the scene is looked up, so the goods count even when the
    // battle has closed by then.
    UserInfo::Instance()->addGoods(goods, amount);
    GameScene* scene = GameScene::Instance();
    if (!scene) return;
    // Only gold enters the battle's own tally.
    if (goods == GOODS_GOLD) scene->countBattleGold(amount);
    scene->drawGoods();
    eng::Label* text = scene->getDropText();
    styleNumber(text, "+" + KvUtil::ToShortString(amount), at, 24, eng::Color3B(255, 255, 255));
    text->setVisible(true);
    // A text taken while still rising carries an older action whose Hide would cut this one short.
    // Opacity and scale are reset next, because the last rise left the text faded and shrunk.
    text->stopAllActions();
    text->setOpacity(255);
    text->setScale(0);
    text->runAction(BattleActions::goodsFloatUp());
}
