/*
 * Raises an item's grade by consuming the picked materials. Both public overloads share one
 * template, which checks the picks, erases them from the profile, re-sorts, raises the grade and
 * saves.
 */
#include "screens/GradeUpMerge.h"

#include "catalogue/GameMgr.h"
#include "profile/UserInfo.h"
#include "screens/MaterialPicks.h"
#include "screens/OwnedItems.h"

namespace {

template <typename Item>
void consume(eng::RefVector<Item>& picks) {
    // The unique number is read from the pick, so the owned item goes first and the pick after it.
    while (!picks.empty()) {
        OwnedItems<Item>::erase(picks.back()->getUniqueIndex());
        picks.erase(picks.size() - 1);
    }
}

template <typename Item>
Outcome merge(Item& target) {
    using Picks = MaterialPicks<Item>;
    // The cost comes from the row of the current grade, before the raise.
    if (!Picks::ArePaid(target, *GameMgr::GetGradeData(target.getGrade())))
        return Outcome::refused("pool_item");
    consume(Picks::GetPicks(MATERIAL_MAIN));
    consume(Picks::GetPicks(MATERIAL_SUB));
    // Re-sorted at once, so no list offers a consumed item again.
    OwnedItems<Item>::sort();
    const int grade = target.getGrade() + 1;
    target.setGrade(grade);
    UserInfo* user = UserInfo::Instance();
    user->addMissionCount(OwnedItems<Item>::kGradeMission, grade);
    user->saveAllData();
    return Outcome::done();
}

}  // namespace

Outcome GradeUpMerge::Merge(InfoAmmo& target) {
    return merge(target);
}

Outcome GradeUpMerge::Merge(InfoPart& target) {
    return merge(target);
}
