/*
 * Carries out player actions by calling the economy operations and then bringing the battle scene
 * up to date. The level-up, draw and grade-up taps count in the tally only after the operation
 * reports that it is done, so a refused tap leaves no trace there. Grade-ups work through the pick
 * lists in MaterialPicks, which are shared static state: they are filled for one target, used by
 * the merge and cleared again. equip compares with the profile first and touches the scene only
 * for a real change.
 */
#include "tools/balancesim/ScreenTaps.h"

#include "battle/GameScene.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoGradeData.h"
#include "catalogue/InfoMission.h"
#include "catalogue/InfoPart.h"
#include "catalogue/InfoShop.h"
#include "profile/UserInfo.h"
#include "screens/GachaPurchase.h"
#include "screens/GradeUpMerge.h"
#include "screens/LevelUp.h"
#include "screens/MaterialPicks.h"
#include "screens/MissionClaim.h"
#include "screens/OwnedItems.h"
#include "screens/ShopPurchase.h"
#include "screens/StorageExpansion.h"
#include "ui/KvButtonItem.h"

namespace balancesim {

namespace {

constexpr int kLeftArrow = 0;
constexpr int kRightArrow = 1;

// Picks `count` candidates of a role, the last in the profile's sort order (lowest grade, level and
// kind) first; false when there are not enough.
template <typename Item>
bool pickLowest(const Item& target, MaterialRole role, int grade, int count) {
    // A grade that asks for no material of this role is already paid.
    if (count <= 0) return true;
    const eng::RefVector<Item> candidates = MaterialPicks<Item>::GetCandidates(target, role, grade);
    // Walks from the back, where the lowest items are; the decrement inside the test lets the
    // unsigned index stop cleanly at zero.
    for (std::size_t i = candidates.size(); i-- > 0;) {
        if (static_cast<int>(MaterialPicks<Item>::GetPicks(role).size()) >= count) break;
        MaterialPicks<Item>::Toggle(candidates.at(i), role, count);
    }
    // The picks themselves are counted, so running out of candidates shows up as false.
    return static_cast<int>(MaterialPicks<Item>::GetPicks(role).size()) >= count;
}

// Fills the pick lists for the target's next grade; false when the owned items do not pay for it.
template <typename Item>
bool pickMaterials(const Item& target) {
    // Leftover picks from another target would count towards this one.
    MaterialPicks<Item>::Clear();
    if (target.getGrade() >= GameMgr::GetGradeMax()) return false;
    const InfoGradeData* cost = GameMgr::GetGradeData(target.getGrade());
    // Must come before the candidates are fetched, since pickLowest relies on the sort order.
    OwnedItems<Item>::sort();
    // When this fails, some picks may remain in the lists; both callers clear them.
    return pickLowest(target, MATERIAL_MAIN, cost->getMaterialMainGrade(), cost->getMaterialMainCount()) &&
           pickLowest(target, MATERIAL_SUB, cost->getMaterialSubGrade(), cost->getMaterialSubCount());
}

// A trial run of the picking without the merge, so nothing is consumed.
template <typename Item>
bool canMerge(const Item& target) {
    const bool paid = pickMaterials(target);
    MaterialPicks<Item>::Clear();
    return paid;
}

// Merge receives just the target and finds its materials in the pick lists, so they must be filled
// right before it. They are cleared after a failure too.
template <typename Item>
bool merge(Item& target) {
    const bool done = pickMaterials(target) && GradeUpMerge::Merge(target).isDone();
    MaterialPicks<Item>::Clear();
    return done;
}

}  // namespace

bool ScreenTaps::levelUpWeapon(InfoAmmo& weapon) {
    if (!LevelUp::Weapon(weapon).outcome.isDone()) return false;
    ++tally_.weaponLevelUps;
    scene_.drawGoods();
    return true;
}

bool ScreenTaps::levelUpWall(E_Wall kind) {
    if (!LevelUp::Wall(*UserInfo::Instance()->getWall(kind)).isDone()) return false;
    ++tally_.wallLevelUps;
    scene_.drawGoods();
    scene_.drawWallHp();
    return true;
}

bool ScreenTaps::draw(ItemType type, int draw) {
    if (!GachaPurchase::Buy(type, draw).outcome.isDone()) return false;
    // Counts purchases, not items: a ten-draw adds one.
    ++tally_.draws;
    afterPurchase();
    return true;
}

bool ScreenTaps::buyStorage(ItemType type) {
    if (!StorageExpansion::Buy(type).isDone()) return false;
    scene_.drawGoods();
    return true;
}

bool ScreenTaps::gradeUp(InfoAmmo& target) {
    if (!merge(target)) return false;
    ++tally_.gradeUps;
    scene_.checkAmmoUpGrade();
    scene_.drawAmmoNodeSlot();
    return true;
}

bool ScreenTaps::gradeUp(InfoPart& target) {
    if (!merge(target)) return false;
    ++tally_.gradeUps;
    scene_.checkPartUpGrade();
    scene_.drawAmmoNodeSlot();
    return true;
}

bool ScreenTaps::canGradeUp(const InfoAmmo& target) {
    return canMerge(target);
}

bool ScreenTaps::canGradeUp(const InfoPart& target) {
    return canMerge(target);
}

// The player's current level in the chain selects the record. Without a record the answer is
// false, which also ends a caller's loop of repeated claims.
bool ScreenTaps::claimMission(MissionType type) {
    const InfoMission* record = GameMgr::GetMissionInfo(type, UserInfo::Instance()->getMissionLevel(type));
    return record && MissionClaim::Claim(*record);
}

bool ScreenTaps::takeOffer(const InfoShop& offer) {
    if (!ShopPurchase::Complete(offer).outcome.isDone()) return false;
    afterPurchase();
    return true;
}

// Both arrays are indexed from 1 like the profile's slots; index 0 is unused.
void ScreenTaps::equip(const int (&weapons)[6], const int (&parts)[6][4]) {
    UserInfo* user = UserInfo::Instance();
    bool changed = false;
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
        if (user->getAmmoSlotUniqueIndex(slot) != weapons[slot]) {
            user->setAmmoSlotUniqueIndex(slot, weapons[slot]);
            changed = true;
        }
        for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub) {
            if (user->getPartSlotUniqueIndex(slot, sub) == parts[slot][sub]) continue;
            user->setPartSlotUniqueIndex(slot, sub, parts[slot][sub]);
            changed = true;
        }
    }
    if (!changed) return;
    scene_.drawAmmoNodeSlot();
    scene_.checkAmmoUpGrade();
    scene_.checkPartUpGrade();
}

void ScreenTaps::stepStage(bool up) {
    // Goes through the scene's own click handler, so the stage changes by the same path as a real
    // tap.
    scene_.onClick_Stage(scene_.getStageArrow(up ? kRightArrow : kLeftArrow));
}

// Shared by draws and shop offers, both of which can add items: the lists are sorted again before
// the scene checks for possible grade-ups.
void ScreenTaps::afterPurchase() {
    UserInfo* user = UserInfo::Instance();
    user->sortAmmo();
    user->sortPart();
    scene_.drawGoods();
    scene_.checkAmmoUpGrade();
    scene_.checkPartUpGrade();
}

}  // namespace balancesim
