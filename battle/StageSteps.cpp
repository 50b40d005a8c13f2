/*
 * Works out the stage position one step up, one step down or a retreat away, without changing any
 * stored state.
 */
#include "battle/StageSteps.h"

#include <algorithm>

StagePosition StageSteps::Up(StagePosition at, int gradeMax) {
    if (at.level < kTopLevel) return {at.grade, at.level + 1};
    if (at.grade < gradeMax) return {at.grade + 1, 1};
    return at;
}

StagePosition StageSteps::Down(StagePosition at) {
    if (at.level > 1) return {at.grade, at.level - 1};
    if (at.grade > 1) return {at.grade - 1, kTopLevel};
    return at;
}

// From level 7 this is max(1, -3), so level 1.
StagePosition StageSteps::Retreat(StagePosition at) {
    return {at.grade, std::max(1, at.level - kRetreatLevels)};
}
