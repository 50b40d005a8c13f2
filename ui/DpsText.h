// The texts of a weapon's damage per second: the full line of the item detail, the short figure of
// the battle's tiles and info box, the wall's total, and the chances of the parts acting on a hit.
#pragma once

#include <string>

#include "catalogue/FittedWeapon.h"

class DpsText {
public:
    // "DPS 1.23K", or "DPS 1.23K per target" for a weapon that hits an area; with the figure after a
    // level-up beside it when that differs ("DPS 25 → 28").
    static std::string Full(const FittedWeapon& now, const FittedWeapon& after);
    // The figure alone, for small rooms: "DPS 25".
    static std::string Short(double dps);
    // "Wall DPS 69".
    static std::string Wall(double dps);
    // The fitted parts that act on a hit, with their chances: "Stun chance 9%, Slow chance 19%";
    // empty without such parts.
    static std::string Chances(const FittedWeapon& weapon);
};
