/*
 * Scales an enemy's base damage and life by one shared stat rate, so both grow in step.
 */
#include "catalogue/InfoEnemy.h"

#include "catalogue/GameMgr.h"

double InfoEnemy::getPower(int grade, int level, StageMode mode) const {
    return getDataPower() * GameMgr::GetEnemyStatRate(grade, level, mode);
}

double InfoEnemy::getMaxHp(int grade, int level, StageMode mode) const {
    return getLife() * GameMgr::GetEnemyStatRate(grade, level, mode);
}
