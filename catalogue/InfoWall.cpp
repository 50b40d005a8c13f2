#include "catalogue/InfoWall.h"

#include "catalogue/GameMgr.h"

double InfoWall::getValue(int level) const {
    return getDataValue() * GameMgr::GetUpgradeStatRate(1, level);
}

double InfoWall::getPrice(int level) const {
    return GameMgr::GetUpgradePrice(getDataPrice(), 1, level);
}
