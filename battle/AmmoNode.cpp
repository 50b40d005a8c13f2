/*
 * Runs one weapon slot on the wall: it builds the slot's cell, barrel, range marks and part boxes,
 * then aims, picks targets and fires. setAmmo() stores the weapon, prepares burst_ and schedules
 * update(), which waits for a target and the delay and then runs a copy of burst_, whose steps
 * call attack(). attack() either launches a ThrowObject or hits a sector at once, then starts the
 * recoil and zeroes currentDelay_. The barrel, ring, sector and shot particle are children of the
 * field, so aiming and distances use defaultBarPosition_ in field coordinates, which
 * placeOnField() must set first.
 */
#include "battle/AmmoNode.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/BattleFiles.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "battle/ParticleLibrary.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "profile/UserInfo.h"
#include "services/SoundMgr.h"
#include "ui/CellItem.h"
#include "ui/KvUtil.h"
#include "ui/ToolkitFiles.h"

namespace {

// Lowest y that a scattered missile point may have.
constexpr float kWallTop = 208;
// Dots 2 degrees apart, both ends included: 90 steps cover the half circle from 270 to 450
// degrees.
constexpr int kRingDots = 91;
// Width of the circle picture the sector is cut from; a splash range of 128 therefore needs a
// scale of 128 * 2 / 256 = 1.
constexpr float kSectorPicture = 256;
constexpr float kRecoilDistance = 10;
constexpr int kScatter = 75;
const eng::Color3B kShade(50, 50, 50);

}  // namespace

AmmoNode* AmmoNode::create() {
    return eng::createAutoreleased<AmmoNode>();
}

AmmoNode::~AmmoNode() = default;

// Fails without a running battle that already has its field and wall, since the slot keeps
// pointers to both and to the scene's enemy list.
bool AmmoNode::init() {
    if (!Node::init()) return false;
    GameScene* scene = GameScene::Instance();
    if (!scene || !scene->getField() || !scene->getWall()) return false;
    setContentSize(eng::Size(128, 128));
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    field_ = scene->getField();
    wall_ = scene->getWall();
    enemies_ = &scene->enemies;

    // The scene wires the tap (its slot handler) when it lays out the wall.
    cell_ = CellItem::create(CellItem::TypeFrame, nullptr);
    if (!cell_) return false;
    cell_->setPosition(64, 64);
    addChild(cell_);

    bar_ = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
    if (!bar_) return false;
    bar_->setContentSize(eng::Size(16, 32));
    bar_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bar_->setColor(wall_->getColor());
    bar_->setVisible(false);

    rangeRing_ = eng::Node::create();
    rangeRing_->setVisible(false);
    for (int i = 0; i < kRingDots; ++i) {
        eng::Sprite* dot = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle16Frame);
        if (!dot) return false;
        dot->setColor(eng::Color3B(100, 100, 100));
        dot->setScale(0.5f);
        rangeRing_->addChild(dot);
    }

    eng::Sprite* sector = eng::Sprite::createWithSpriteFrameName(toolkit::kCircle256Frame);
    if (!sector) return false;
    splashSector_ = eng::ProgressTimer::create(sector);
    splashSector_->setType(eng::ProgressTimer::Type::Radial);
    splashSector_->setVisible(false);
    splashSector_->setOpacity(125);
    splashSector_->setColor(kShade);

    for (int i = 0; i < kPartSlots; ++i) {
        eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrameName(toolkit::kDotFrame);
        if (!box) return false;
        box->setContentSize(eng::Size(36, 36));
        box->setColor(eng::Color3B(10, 0, 0));
        box->setAnchorPoint(eng::Vec2(0.5f, 1));
        // The boxes are 36 wide and 40 apart, which leaves gaps of 4; with the anchor on their top
        // edge they hang just below the slot.
        box->setPosition(24 + 40.0f * static_cast<float>(i), -2);
        eng::Sprite* icon = eng::Sprite::create();
        icon->setPosition(18, 18);
        icon->setScale(0.25f);
        icon->setVisible(false);
        box->addChild(icon);
        addChild(box);
        partBoxes_[i] = box;
        partIcons_[i] = icon;
    }

    // Into the field only once everything is built, so a failed slot leaves nothing behind there.
    field_->addChild(bar_, 299);
    field_->addChild(rangeRing_, 50);
    field_->addChild(splashSector_, 50);
    return true;
}

// ---- values ----

FittedWeapon AmmoNode::getFitted() const {
    // Dereferences info_, so callers check for a weapon first. The result is asked for anew on
    // each call, so nothing here has to be refreshed when parts change.
    return UserInfo::Instance()->getFittedWeapon(*info_);
}

double AmmoNode::getDps() const {
    return info_ ? getFitted().dps() : 0;
}

// Without parts this is the weapon's own power at its current grade and level.
double AmmoNode::getDamage(bool parts) const {
    if (!info_) return 0;
    return parts ? getFitted().damage() : info_->getPower(info_->getGrade(), info_->getLevel());
}

float AmmoNode::getDelay(bool parts) const {
    if (!info_) return 0;
    return parts ? getFitted().delay() : info_->getDelay();
}

float AmmoNode::getRange(bool parts) const {
    if (!info_) return 0;
    return parts ? getFitted().range() : info_->getRange();
}

// The range part widens only the sector weapons: a range of 100 with a part value of 0.2 becomes
// 120. For other weapons both forms give the same number.
float AmmoNode::getSplashRange(bool parts) const {
    if (!info_) return 0;
    const float range = info_->getSplashRange();
    return parts && isSplashNode() ? range + range * getFindPartValue(PART_RANGE) : range;
}

// Parts do not alter the angle, so the argument is ignored.
float AmmoNode::getSplashAngle(bool) const {
    return info_ ? info_->getSplashAngle() : 0;
}

float AmmoNode::getCriticalPer(bool parts) const {
    if (!info_) return 0;
    return parts ? getFitted().criticalChance() : FittedWeapon::kBaseCriticalChance;
}

float AmmoNode::getCriticalDmg(bool parts) const {
    if (!info_) return 0;
    return parts ? getFitted().criticalDamage() : FittedWeapon::kBaseCriticalDamage;
}

InfoPart* AmmoNode::getEquipPart(E_Part kind) const {
    return info_ ? getFitted().part(kind) : nullptr;
}

float AmmoNode::getFindPartValue(E_Part kind) const {
    return info_ ? getFitted().partValue(kind) : 0;
}

float AmmoNode::getFindPartProb(E_Part kind) const {
    return info_ ? getFitted().partProb(kind) : 0;
}

// Snapshot of the critical values and part effects. It starts from an empty HitParts so that a
// part taken off leaves no effect behind, and attack() takes it again for each shot, so a part
// changed in mid-battle counts from the next one.
void AmmoNode::readHitParts() {
    hitParts_ = HitParts();
    if (!info_) return;
    hitParts_.criticalPer = getCriticalPer(true);
    hitParts_.criticalDmg = getCriticalDmg(true);
    for (int i = 0; i < 5; ++i) {
        const InfoPart* part = getEquipPart(static_cast<E_Part>(HitParts::kFirstKind + i));
        if (part)
            hitParts_.effects[i] = {true, part->getProb(part->getGrade()), part->getEffect(part->getGrade())};
    }
}

// The weapons that strike a whole sector through hitSector() instead of launching a shot.
bool AmmoNode::isSplashNode() const {
    return info_ && (info_->getIndex() == AMMO_SHOTGUN || info_->getIndex() == AMMO_FLAMETHROWER);
}

// The cell's select mark is the only record of the selection here; the ring and sector follow it.
bool AmmoNode::isSelected() const {
    return cell_->getSelectMark()->isVisible();
}

void AmmoNode::onEnter() {
    Node::onEnter();
    // Links the cell back to its slot for as long as the slot is on stage; onExit() undoes it.
    cell_->setUserObject(this);
}

void AmmoNode::onExit() {
    cell_->setUserObject(nullptr);
    Node::onExit();
}

// ---- equipping ----

void AmmoNode::setAmmo(InfoAmmo* ammo) {
    // Only a different weapon starts with an empty delay and no target; setting the same one again
    // keeps both.
    if (ammo && ammo != info_) {
        currentDelay_ = 0;
        target_.reset();
    }
    // Ends a burst under way, whose remaining steps would otherwise fire with the new weapon's
    // values.
    stopAllActions();
    // Must be read before info_ is overwritten, while buildBurst() below needs the new info_.
    const bool changed = ammo != info_;
    info_ = ammo;
    cell_->setInfo(ammo);
    cell_->drawCell();

    if (info_) {
        if (changed || !burst_) burst_.reset(buildBurst());
        scheduleUpdate();
        bar_->setVisible(true);
        placeOnField();
    } else {
        burst_.reset();
        unscheduleUpdate();
        bar_->setVisible(false);
        splashSector_->setVisible(false);
        rangeRing_->setVisible(false);
    }
    drawPartBoxes();
    readHitParts();
}

// Needs a weapon. Takes the slot's x into the field by way of world space, because slot and field
// have different parents, and puts the barrel at the wall's top edge.
void AmmoNode::placeOnField() {
    const eng::Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    defaultBarPosition_ = field_->convertToNodeSpace(world);
    defaultBarPosition_.y = wall_->getContentSize().height;
    // A recoil still running would carry the barrel back to its former place.
    bar_->stopAllActions();
    bar_->setPosition(defaultBarPosition_);

    const bool selected = isSelected();
    const float range = getRange(true);
    rangeRing_->setPosition(defaultBarPosition_);
    rangeRing_->setVisible(selected);
    const auto& dots = rangeRing_->getChildren();
    for (std::size_t i = 0; i < dots.size(); ++i)
        dots[i]->setPosition(KvUtil::GetPosition(eng::Vec2(), 270 + 2.0f * static_cast<float>(i), range));

    const float angle = getSplashAngle();
    splashSector_->setPosition(defaultBarPosition_);
    splashSector_->setVisible(selected && isSplashNode());
    // The timer takes a percentage of the full circle: 90 degrees give 25.
    splashSector_->setPercentage(angle / 360 * 100);
    splashSector_->setScale(getSplashRange(true) * 2 / kSectorPicture);
    // The tag keeps the angle in whole degrees for update(), which turns the sector by half of it.
    splashSector_->setTag(static_cast<int>(angle));

    if (shotParticle_) shotParticle_->removeFromParent();
    shotParticle_ =
        ParticleLibrary::create(BattleFiles::WeaponParticle(info_->getIndex(), BattleFiles::kShotParticle));
    if (shotParticle_) {
        // Stays stopped and hidden until attack() restarts it.
        shotParticle_->stopSystem();
        shotParticle_->setVisible(false);
        shotParticle_->setAnchorPoint(eng::Vec2(0.5f, 0));
        shotParticle_->setPosition(defaultBarPosition_);
        // Stretches the effect to the range gained from parts: 300 over a base of 250 gives 1.2.
        // The check avoids dividing by zero.
        if (isSplashNode() && getRange(false) > 0) shotParticle_->setScale(range / getRange(false));
        field_->addChild(shotParticle_, 299);
    }
}

// Depends on the slot, not on the weapon, so the parts also show while the slot is empty. Part
// slots are counted from 1 in the profile and from 0 here.
void AmmoNode::drawPartBoxes() {
    UserInfo* user = UserInfo::Instance();
    for (int i = 0; i < kPartSlots; ++i) {
        const InfoPart* part = user->getPart(user->getPartSlotUniqueIndex(slot_, i + 1));
        partIcons_[i]->setVisible(part != nullptr);
        if (part) partIcons_[i]->setSpriteFrame(GameMgr::GetResourcesPath(RESOURCES_PART, part->getIndex()));
    }
}

// The first shot comes at once and each further one after a gap: three shots at 0.1 s fall at 0,
// 0.1 and 0.2 s. A count below 1 still gives one shot. The result is a template that update()
// clones for each burst.
eng::Action* AmmoNode::buildBurst() const {
    const int shots = static_cast<int>(info_->getCount());
    const float gap = info_->getIndex() == AMMO_GRENADE ? 0.2f : 0.1f;
    AmmoNode* self = const_cast<AmmoNode*>(this);
    std::vector<eng::Action*> steps{eng::CallFunc::create([self] { self->attack(); })};
    for (int i = 1; i < shots; ++i) {
        steps.push_back(eng::DelayTime::create(gap));
        steps.push_back(eng::CallFunc::create([self] { self->attack(); }));
    }
    return eng::Sequence::createWithVector(steps);
}

// ---- battle ----

void AmmoNode::update(float dt) {
    if (!info_) return;
    // The barrel turns only at its resting place; while a recoil moves it, it keeps the heading of
    // the shot.
    if (bar_->getPosition() == defaultBarPosition_) {
        if (isTarget()) bar_->setRotation(KvUtil::GetRotation(defaultBarPosition_, target_->getPosition()));
        if (isSplashNode()) {
            if (isSelected()) {
                splashSector_->setVisible(true);
                splashSector_->setPosition(defaultBarPosition_);
                // Turned back by half the angle so that the barrel points through the middle of
                // the sector: 45 degrees for an angle of 90.
                splashSector_->setRotation(bar_->getRotation() -
                                           static_cast<float>(splashSector_->getTag() / 2));
            } else {
                splashSector_->setVisible(false);
            }
        }
    }
    currentDelay_ += dt;
    // A burst still running blocks the next one.
    if (getNumberOfRunningActions() > 0) return;
    // Comes before the delay check so that a target is sought, and the barrel turned to it, while
    // the weapon is still reloading.
    if (!isAttackEnabled()) return;
    if (currentDelay_ < getDelay(true)) return;
    // The target may have walked out of range since it was chosen. Dropping it keeps the elapsed
    // delay, so the weapon can fire soon after it finds another.
    if (!isAttackRange(target_.get())) {
        target_.reset();
        return;
    }
    attackCount_ = 0;
    runAction(burst_->clone());
}

bool AmmoNode::isTarget() const {
    return target_ && target_->isValid();
}

// Not a plain query: without a valid target it searches for one and still answers false, so firing
// waits for a later frame. Grenades need no target.
bool AmmoNode::isAttackEnabled() {
    if (info_ && info_->getIndex() == AMMO_GRENADE) return true;
    if (isTarget()) return true;
    isFindTarget();
    return false;
}

bool AmmoNode::isAttackDelay() const {
    return currentDelay_ >= getDelay(true);
}

bool AmmoNode::isAttackRange(EnemyNode* enemy) const {
    if (info_ && info_->getIndex() == AMMO_GRENADE) return true;
    if (!enemy || !enemy->isValid()) return false;
    return getRange(true) >= defaultBarPosition_.distance(enemy->getPosition());
}

// Picks the nearest valid enemy strictly inside the range; of two equally near, the earlier in the
// list wins. The old target is dropped even when nothing is found.
bool AmmoNode::isFindTarget() {
    target_.reset();
    const float range = getRange(true);
    float best = 9999;
    EnemyNode* nearest = nullptr;
    for (EnemyNode* enemy : *enemies_) {
        if (!enemy->isValid()) continue;
        const float distance = defaultBarPosition_.distance(enemy->getPosition());
        if (range > distance && best > distance) {
            nearest = enemy;
            best = distance;
        }
    }
    target_.reset(nearest);
    return isTarget();
}

// One shot of a burst. The target is checked for null only, so one that has stopped being valid
// since the burst began still supplies its last position. A shot without a target still sounds,
// recoils and restarts the delay.
void AmmoNode::attack() {
    if (!info_) return;
    ++attackCount_;
    readHitParts();
    const int weapon = info_->getIndex();
    if (const char* sound = BattleFiles::ShotSound(weapon)) SoundMgr::PlayEft(sound);

    switch (weapon) {
        case AMMO_PISTOL:
        case AMMO_MACHINE_GUN:
        case AMMO_SNIPER:
        case AMMO_HEAVY_MACHINE_GUN:
            fireAtTarget(ThrowObject::Bullet);
            break;
        case AMMO_CANNON:
            if (target_) fireAtPoint(ThrowObject::Cannon, target_->getPosition());
            break;
        case AMMO_TANK:
        case AMMO_MISSILE:
            if (target_) fireAtPoint(ThrowObject::Missile, missilePoint());
            break;
        case AMMO_GRENADE:
            fireAtPoint(ThrowObject::Grenade, grenadePoint());
            break;
        case AMMO_SHOTGUN:
        case AMMO_FLAMETHROWER:
            hitSector();
            break;
        default:
            break;
    }
    recoil();
    if (shotParticle_) {
        shotParticle_->setVisible(true);
        shotParticle_->setRotation(bar_->getRotation());
        shotParticle_->resetSystem();
    }
    // Zeroed by every shot, so the delay runs from the last one: three shots 0.1 s apart with a
    // delay of 1 s start a new burst about 1.2 s after the previous start.
    currentDelay_ = 0;
}

// Puts a shot at the barrel's resting place, drawn below the barrel (200 against 299). The caller
// still has to give it its aim and damage before starting it.
ThrowObject* AmmoNode::launch() {
    ThrowObject* shot = ThrowObject::create();
    if (!shot) return nullptr;
    field_->addChild(shot, 200);
    shot->setAmmoNode(this);
    shot->setPosition(defaultBarPosition_);
    return shot;
}

void AmmoNode::fireAtTarget(ThrowObject::ThrowType type) {
    if (!target_) return;
    ThrowObject* shot = launch();
    if (!shot) return;
    // The offset grows with the enemy: 20 for one 100 wide.
    shot->setAddPosition(eng::Vec2(0, 0.2f * target_->getContentSize().width));
    shot->setData(type, target_.get());
    shot->setDamageData(getDamage(true), getSplashRange(true), getSplashAngle());
    shot->startAction(nullptr);
}

// The point is fixed at launch, so the shot is not tied to any enemy.
void AmmoNode::fireAtPoint(ThrowObject::ThrowType type, const eng::Vec2& point) {
    ThrowObject* shot = launch();
    if (!shot) return;
    shot->setData(type, point);
    shot->setDamageData(getDamage(true), getSplashRange(true), getSplashAngle());
    shot->startAction(nullptr);
}

// No projectile: each enemy found in the sector takes the full damage at once. The found list is
// separate from the scene's, so an enemy leaving the battle during a hit does not disturb the
// loop.
void AmmoNode::hitSector() {
    GameScene* scene = GameScene::Instance();
    if (!scene) return;
    const eng::RefVector<EnemyNode> found =
        scene->getRangeInEnemy(defaultBarPosition_, static_cast<int>(getSplashRange(true)),
                               static_cast<int>(bar_->getRotation()), static_cast<int>(getSplashAngle()));
    const double damage = getDamage(true);
    // The push heading is taken in the field, from the barrel: the slot's own place is in the wall's
    // coordinates, which match the field's only on a screen as wide as the field.
    for (EnemyNode* enemy : found)
        enemy->hit(this, damage, KvUtil::GetRotation(defaultBarPosition_, enemy->getPosition()));
}

eng::Vec2 AmmoNode::missilePoint() const {
    eng::Vec2 point = target_->getPosition();
    // update() zeroes the count before a burst and attack() raises it first, so the opening shot
    // is 1 and goes straight to the target; later ones scatter by up to 75 on each axis.
    if (attackCount_ < 2) return point;
    point.x += static_cast<float>(eng::Random::rangeInt(-kScatter, kScatter));
    point.y += static_cast<float>(eng::Random::rangeInt(-kScatter, kScatter));
    point.x = std::clamp(point.x, 0.0f, field_->getContentSize().width);
    // The inner max keeps the upper bound from falling below the lower one on a short field, which
    // std::clamp does not allow.
    point.y = std::clamp(point.y, kWallTop, std::max(kWallTop, field_->getContentSize().height));
    return point;
}

eng::Vec2 AmmoNode::grenadePoint() const {
    const auto heading = static_cast<float>(eng::Random::rangeInt(-90, 90));
    // Keeps 50 clear at both ends: with a range of 300, a draw of 0.5 lands at 200 * 0.5 + 50 =
    // 150.
    const auto distance = static_cast<float>((getRange(true) - 50 - 50) * eng::Random::raw01() + 50);
    return KvUtil::GetPosition(defaultBarPosition_, heading, distance);
}

// Moves the barrel 10 back along its heading and home again. Each way takes at most 0.1 s, or half
// the delay for fast weapons: a delay of 0.1 s gives 0.05 s each way, so the whole movement fits
// into it.
void AmmoNode::recoil() {
    const float delay = getDelay(true);
    const float time = delay < 0.2f ? delay * 0.5f : 0.1f;
    const eng::Vec2 back =
        KvUtil::GetPosition(defaultBarPosition_, bar_->getRotation() - 180, kRecoilDistance);
    bar_->runAction(eng::Sequence::create(eng::MoveTo::create(time, back),
                                          eng::MoveTo::create(time, defaultBarPosition_)));
}
