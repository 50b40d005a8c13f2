// Levelling a weapon or a wall statistic up for gold: prices, refusals and the level step.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoWall.h"
#include "screens/Outcome.h"

class LevelUp {
public:
    struct WeaponResult {
        Outcome outcome;
        // Damage per hit gained by the step.
        double gain = 0;
    };

    // Gold for the next level of an item at its grade and level, a whole amount.
    static double GetPrice(int grade, int level);
    // The highest level of the weapon's grade.
    static int GetMaxLevel(const InfoAmmo& weapon);
    // Refused with "level_up_max_error" at the grade's highest level, then with "pool_gold" when the
    // gold held is below the price; otherwise the gold is taken, the level raised by one and both
    // documents saved.
    static WeaponResult Weapon(InfoAmmo& weapon);
    // Refused with "pool_gold" when the gold held is below the row's price; otherwise the gold is
    // taken, the row's level raised by one and both documents saved.
    static Outcome Wall(InfoWall& wall);
};
