// Levelling a weapon or a wall statistic up for gold: prices, refusals and the levels one tap buys.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoWall.h"
#include "catalogue/LevelPurchase.h"
#include "screens/Outcome.h"

class LevelUp {
public:
    struct WeaponResult {
        Outcome outcome;
        // Damage per hit gained by the tap.
        double gain = 0;
    };

    // Gold for the next level of an item at its grade and level, a whole amount.
    static double GetPrice(int grade, int level);
    // The highest level of the weapon's grade.
    static int GetMaxLevel(const InfoAmmo& weapon);
    // What the weapon's level-up button shows for that step with the gold held (LevelPurchase::Quote).
    static LevelPurchase GetWeaponQuote(const InfoAmmo& weapon, LevelStep step);
    // Refused with "level_up_max_error" at the grade's highest level, then with "pool_gold" when the
    // gold held is below the next level's price; otherwise the step's levels that the gold pays for,
    // up to the grade's highest, are bought at the sum of their prices and both documents saved once.
    static WeaponResult Weapon(InfoAmmo& weapon, LevelStep step = LevelStep::One);
    // Refused with "pool_gold" when the gold held is below the row's next price; otherwise the step's
    // levels that the gold pays for are bought and both documents saved once.
    static Outcome Wall(InfoWall& wall, LevelStep step = LevelStep::One);
};
