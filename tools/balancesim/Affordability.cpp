/*
 * Tells whether some upgrade could be bought at this moment, through three tests that stop at the
 * first success: levels, draws and grade-ups. Weapons for the level test come from the scene,
 * while walls, goods and the items for grade-ups come from the player's profile. It compares
 * prices and room but buys nothing.
 */
#include "tools/balancesim/Affordability.h"

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "catalogue/InfoWall.h"
#include "profile/UserInfo.h"
#include "screens/GachaPurchase.h"
#include "screens/LevelUp.h"
#include "screens/OwnedItems.h"
#include "tools/balancesim/ScreenTaps.h"

namespace balancesim {

namespace {

bool isLevelUpAffordable(const GameScene& scene, double gold) {
    for (const AmmoNode* slot : scene.ammoNodes) {
        const InfoAmmo* weapon = slot->getInfo();
        // Empty slots give null, and a weapon at its top level is ruled out before its price is
        // asked for.
        if (weapon && weapon->getLevel() < LevelUp::GetMaxLevel(*weapon) &&
            LevelUp::GetPrice(weapon->getGrade(), weapon->getLevel()) <= gold)
            return true;
    }
    for (const InfoWall* wall : UserInfo::Instance()->getWall())
        if (wall->getPrice(wall->getLevel()) <= gold) return true;
    return false;
}

bool isDrawAffordable() {
    const UserInfo* user = UserInfo::Instance();
    for (ItemType type : {ITEM_AMMO, ITEM_PART})
        for (int draw = 1; draw <= GachaPurchase::kDrawCount; ++draw) {
            const GachaPurchase::Offer offer = GachaPurchase::GetOffer(type, draw);
            // Paying is not enough: with 48 of 50 places taken, an offer of 3 items fails however
            // much the player has.
            if (user->getGoods(offer.goods) >= offer.price &&
                ownedCount(type) + offer.count <= storageCapacity(type))
                return true;
        }
    return false;
}

bool isGradeUpAffordable() {
    UserInfo* user = UserInfo::Instance();
    // Slots count from 1; one without a weapon is passed over, but its parts are still checked.
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
        if (const InfoAmmo* weapon = user->getAmmo(user->getAmmoSlotUniqueIndex(slot)))
            if (ScreenTaps::canGradeUp(*weapon)) return true;
        for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub)
            if (const InfoPart* part = user->getPart(user->getPartSlotUniqueIndex(slot, sub)))
                if (ScreenTaps::canGradeUp(*part)) return true;
    }
    return false;
}

}  // namespace

bool isUpgradeAffordable(const GameScene& scene) {
    return isLevelUpAffordable(scene, UserInfo::Instance()->getGoods(GOODS_GOLD)) || isDrawAffordable() ||
           isGradeUpAffordable();
}

}  // namespace balancesim
