/*
 * Spends gold on levels for weapons and walls. A LevelPurchase says how many levels a step buys
 * and at what total; the methods here refuse when that is none, or else take the gold, set the
 * level and save. Quotes and purchases of weapons share weaponPlan, so both work from the same
 * prices, cap and balance.
 */
#include "screens/LevelUp.h"

#include "catalogue/GameMgr.h"
#include "profile/UserInfo.h"

namespace {

constexpr double kPriceUnit = 100;

double gold() {
    return UserInfo::Instance()->getGoods(GOODS_GOLD);
}

// `rule` is LevelPurchase::Plan or LevelPurchase::Quote, over the weapon's prices up to its grade's cap.
template <typename Rule>
LevelPurchase weaponPlan(const InfoAmmo& weapon, LevelStep step, Rule rule) {
    const int grade = weapon.getGrade();
    // The grade is fixed for the whole plan; only the level varies from price to price.
    return rule(step, weapon.getLevel(), LevelUp::GetMaxLevel(weapon), gold(),
                [grade](int level) { return LevelUp::GetPrice(grade, level); });
}

}  // namespace

double LevelUp::GetPrice(int grade, int level) {
    return GameMgr::GetUpgradePrice(kPriceUnit, grade, level);
}

int LevelUp::GetMaxLevel(const InfoAmmo& weapon) {
    return GameMgr::GetGradeData(weapon.getGrade())->getMaxLevel();
}

LevelPurchase LevelUp::GetWeaponQuote(const InfoAmmo& weapon, LevelStep step) {
    return weaponPlan(weapon, step, LevelPurchase::Quote);
}

LevelUp::WeaponResult LevelUp::Weapon(InfoAmmo& weapon, LevelStep step) {
    const int grade = weapon.getGrade();
    const int oldLevel = weapon.getLevel();
    // Testing the cap first keeps the two refusals apart: past this line, a plan of no levels is
    // put down to gold.
    if (oldLevel >= GetMaxLevel(weapon)) return {Outcome::refused("level_up_max_error")};
    const LevelPurchase purchase = weaponPlan(weapon, step, LevelPurchase::Plan);
    if (purchase.levels == 0) return {Outcome::refused("pool_gold")};
    UserInfo::Instance()->subGoods(GOODS_GOLD, purchase.price);
    weapon.setLevel(oldLevel + purchase.levels);
    UserInfo::Instance()->saveAllData();
    // Both powers use the same grade, so the gain comes from the levels alone; oldLevel was kept
    // because the weapon already holds the new one.
    return {Outcome::done(), weapon.getPower(grade, weapon.getLevel()) - weapon.getPower(grade, oldLevel)};
}

Outcome LevelUp::Wall(InfoWall& wall, LevelStep step) {
    // The wall works out its own plan and needs only the step and the gold.
    const LevelPurchase purchase = wall.getPurchase(step, gold());
    if (purchase.levels == 0) return Outcome::refused("pool_gold");
    UserInfo::Instance()->subGoods(GOODS_GOLD, purchase.price);
    wall.setLevel(wall.getLevel() + purchase.levels);
    UserInfo::Instance()->saveAllData();
    return Outcome::done();
}
