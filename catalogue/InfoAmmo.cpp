/*
 * Builds weapon records and works out what a record does not store: power comes from the upgrade
 * rate, the slot from the current profile, and the list order from comparing two records.
 */
#include "catalogue/InfoAmmo.h"

#include "catalogue/GameMgr.h"
#include "catalogue/ProfileLink.h"

// Fields never set read as 0, so only the non-zero defaults are written.
InfoAmmo::InfoAmmo() {
    setLevel(1);
    setGrade(1);
}

// The base is default-constructed, so the copy does not take over the row's reference state; grade
// alarm and save data also keep their defaults.
InfoAmmo::InfoAmmo(const InfoAmmo& row) : eng::Ref() {
    setName(row.getName());
    setIndex(row.getIndex());
    setDataPower(row.getDataPower());
    setRange(row.getRange());
    setDelay(row.getDelay());
    setCount(row.getCount());
    setSplashRange(row.getSplashRange());
    setSplashAngle(row.getSplashAngle());
    setGrade(row.getGrade());
    setLevel(row.getLevel());
}

double InfoAmmo::getPower(int grade, int level) const {
    return getDataPower() * GameMgr::GetUpgradeStatRate(grade, level);
}

int InfoAmmo::getSlot() const {
    return ProfileLink::current().isAmmoSlot(getUniqueIndex());
}

// Save data ascends, so 0 comes first; the other keys descend: grade 3 level 1 precedes grade 2
// level 9.
bool InfoAmmo::sort(const InfoAmmo* a, const InfoAmmo* b) {
    if (a->getSaveData() != b->getSaveData()) return a->getSaveData() < b->getSaveData();
    if (a->getGrade() != b->getGrade()) return a->getGrade() > b->getGrade();
    if (a->getLevel() != b->getLevel()) return a->getLevel() > b->getLevel();
    return a->getIndex() > b->getIndex();
}
