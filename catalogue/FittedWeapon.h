// A weapon at a level and grade with the parts fitted beside it: the values it fires with and its
// damage per second. The battle's slots, the screens, the scripted state and the balance simulator
// all read these values here, so every figure a player sees is the one the slot fires.
#pragma once

#include <array>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"

class FittedWeapon {
public:
    static constexpr int kPartSlots = 3;
    // A weapon's own critical chance and critical damage factor, before parts.
    static constexpr float kBaseCriticalChance = 0.2f;
    static constexpr float kBaseCriticalDamage = 1.5f;
    // The part slots in order; empty ones are null.
    using Parts = std::array<InfoPart*, kPartSlots>;

    // The part kinds that act on a hit by chance, in the order the screens list them.
    static constexpr std::array<E_Part, 5> kChanceParts = {PART_STUN, PART_SLOW, PART_WEAKEN, PART_STOP,
                                                           PART_PUSH};

    // The weapon as it stands (its own grade and level) or at another level.
    FittedWeapon(const InfoAmmo& weapon, const Parts& parts = {});
    FittedWeapon(const InfoAmmo& weapon, int grade, int level, const Parts& parts = {});

    // The first fitted part of that kind, in part-slot order; only that one counts.
    InfoPart* part(E_Part kind) const;
    // Its strength and its chance at its own grade; 0 without such a part.
    float partValue(E_Part kind) const;
    float partProb(E_Part kind) const;

    double damage() const;
    float delay() const;
    float range() const;
    float criticalChance() const;
    float criticalDamage() const;
    // An exploding shot or a sector hits every enemy in its area: the damage per second is then per
    // enemy hit.
    bool isArea() const;
    // damage × shots ÷ delay × (1 + critical chance × (critical damage − 1)); 0 with no delay.
    double dps() const;

private:
    const InfoAmmo& weapon_;
    int grade_;
    int level_;
    Parts parts_;
};
