/*
 * Both overloads share one template, which walks the list twice. The first pass clears each alarm
 * and counts the items that sit in no slot, by grade and by kind with grade. The second pass
 * compares those finished counts with each item's grade row, so the result does not depend on list
 * order.
 */
#include "battle/GradeUpAlarm.h"

#include <map>
#include <utility>
#include <vector>

#include "catalogue/GameMgr.h"
#include "catalogue/InfoGradeData.h"

namespace {

template <typename Item>
bool checkItems(const eng::RefVector<Item>& items) {
    const int topGrade = GameMgr::GetGradeMax();
    // Indices run from 0 to topGrade + 1; a grade outside them is not counted here and reads back
    // as 0.
    std::vector<int> freeByGrade(static_cast<std::size_t>(topGrade) + 2, 0);
    std::map<std::pair<int, int>, int> freeByKindGrade;
    auto freeOfGrade = [&](int grade) {
        return grade >= 0 && grade < static_cast<int>(freeByGrade.size()) ? freeByGrade[grade] : 0;
    };

    for (Item* item : items) {
        item->setGradeAlarm(false);
        // The alarm is cleared before this skip, so slotted items are reset too; they are never
        // material but can still alarm below.
        if (item->isSlot()) continue;
        const int grade = item->getGrade();
        if (grade >= 0 && grade < static_cast<int>(freeByGrade.size())) ++freeByGrade[grade];
        ++freeByKindGrade[{item->getIndex(), grade}];
    }

    bool any = false;
    for (Item* item : items) {
        if (item->getGrade() >= topGrade) continue;
        const InfoGradeData* data = GameMgr::GetGradeData(item->getGrade());
        const int mainGrade = data->getMaterialMainGrade();
        const int mainCount = data->getMaterialMainCount();
        const int subGrade = data->getMaterialSubGrade();
        const int subCount = data->getMaterialSubCount();
        const int self = item->isSlot() ? 0 : 1;
        const auto sameKind = freeByKindGrade.find({item->getIndex(), mainGrade});
        const int freeMain = sameKind == freeByKindGrade.end() ? 0 : sameKind->second;
        // With one shared grade, main material also uses up the grade total. For counts of main 1
        // and sub 2, a free item needs 2 + 1 + 1 = 4 of that grade, a slotted one 3.
        const int subNeeded = mainGrade == subGrade ? subCount + mainCount + self : subCount;
        if (freeMain >= mainCount + self && freeOfGrade(subGrade) >= subNeeded) {
            item->setGradeAlarm(true);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool GradeUpAlarm::check(const eng::RefVector<InfoAmmo>& items) {
    return checkItems(items);
}

bool GradeUpAlarm::check(const eng::RefVector<InfoPart>& items) {
    return checkItems(items);
}
