// The texts of the item detail screen: a weapon's firing statistics and ability lines, and a part's
// description with its chance and strength at its grade.
#pragma once

#include <array>
#include <string>

#include "catalogue/FittedWeapon.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"

class ItemInfoText {
public:
    static constexpr int kAbilityCount = 5;

    // The values the ability lines show: damage, delay, range, critical chance and critical damage
    // (both in percent), and the bonus in percent that fitted parts add to each.
    struct Abilities {
        double damage = 0;
        std::array<float, kAbilityCount - 1> values{};
        std::array<float, kAbilityCount> bonuses{};
    };

    // The weapon's values with its fitted parts and what each part adds (a weapon in no slot has
    // none: its own values and the base criticals).
    static Abilities GetAbilities(const FittedWeapon& weapon);
    // Ability line i (0 to 4): "Damage 1.23K", "Delay 0.5 s", ...
    static std::string GetAbilityLine(const Abilities& abilities, int i);
    // The damage line with the damage after a level-up beside it when that differs ("Damage 10 → 11").
    static std::string GetDamageLine(double now, double after);
    // "(+15%)".
    static std::string GetBonusText(float bonus);
    // Shots, attack kind, splash radius and splash angle ("-" for the last two without splash).
    static std::array<std::string, 4> GetStatistics(const InfoAmmo& weapon);
    static std::string GetPartDescription(const InfoPart& part);
    // A float as a default stream writes it: up to six significant digits, no trailing zeros.
    static std::string FloatText(float value);
};
