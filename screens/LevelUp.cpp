#include "screens/LevelUp.h"

#include "catalogue/GameMgr.h"
#include "profile/UserInfo.h"

namespace {

constexpr double kPriceUnit = 100;

// Takes the gold; false (nothing taken) when the gold held is below the price.
bool pay(double price) {
    UserInfo* user = UserInfo::Instance();
    if (price > user->getGoods(GOODS_GOLD)) return false;
    user->subGoods(GOODS_GOLD, price);
    return true;
}

}  // namespace

double LevelUp::GetPrice(int grade, int level) {
    return GameMgr::GetUpgradePrice(kPriceUnit, grade, level);
}

int LevelUp::GetMaxLevel(const InfoAmmo& weapon) {
    return GameMgr::GetGradeData(weapon.getGrade())->getMaxLevel();
}

LevelUp::WeaponResult LevelUp::Weapon(InfoAmmo& weapon) {
    const int grade = weapon.getGrade();
    const int oldLevel = weapon.getLevel();
    if (oldLevel >= GetMaxLevel(weapon)) return {Outcome::refused("level_up_max_error")};
    if (!pay(GetPrice(grade, oldLevel))) return {Outcome::refused("pool_gold")};
    weapon.setLevel(oldLevel + 1);
    UserInfo::Instance()->saveAllData();
    return {Outcome::done(), weapon.getPower(grade, oldLevel + 1) - weapon.getPower(grade, oldLevel)};
}

Outcome LevelUp::Wall(InfoWall& wall) {
    const int level = wall.getLevel();
    if (!pay(wall.getPrice(level))) return Outcome::refused("pool_gold");
    wall.setLevel(level + 1);
    UserInfo::Instance()->saveAllData();
    return Outcome::done();
}
