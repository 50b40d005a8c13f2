/*
 * Turns a weapon's stored values into the ones it fires with, shifting a base figure by the
 * strength of the first fitted part of the matching kind. Nothing is cached, so the weapon, held
 * by reference, must outlive this object.
 */
#include "catalogue/FittedWeapon.h"

FittedWeapon::FittedWeapon(const InfoAmmo& weapon, const Parts& parts)
    : FittedWeapon(weapon, weapon.getGrade(), weapon.getLevel(), parts) {}

FittedWeapon::FittedWeapon(const InfoAmmo& weapon, int grade, int level, const Parts& parts)
    : weapon_(weapon), grade_(grade), level_(level), parts_(parts) {}

InfoPart* FittedWeapon::part(E_Part kind) const {
    for (InfoPart* fitted : parts_)
        if (fitted && fitted->getIndex() == kind) return fitted;
    return nullptr;
}

float FittedWeapon::partValue(E_Part kind) const {
    const InfoPart* fitted = part(kind);
    return fitted ? fitted->getEffect(fitted->getGrade()) : 0;
}

float FittedWeapon::partProb(E_Part kind) const {
    const InfoPart* fitted = part(kind);
    return fitted ? fitted->getProb(fitted->getGrade()) : 0;
}

double FittedWeapon::damage() const {
    const double power = weapon_.getPower(grade_, level_);
    return power + power * partValue(PART_DAMAGE);
}

// The strength is a fraction taken off: 0.25 turns a delay of 2 into 1.5, and 1 or more leaves
// zero or less, which dps() answers with 0.
float FittedWeapon::delay() const {
    const float delay = weapon_.getDelay();
    return delay - delay * partValue(PART_DELAY);
}

float FittedWeapon::range() const {
    const float range = weapon_.getRange();
    return range + range * partValue(PART_RANGE);
}

float FittedWeapon::criticalChance() const {
    return kBaseCriticalChance + partValue(PART_CRITICAL_PROB);
}

float FittedWeapon::criticalDamage() const {
    return kBaseCriticalDamage + partValue(PART_CRITICAL_DAMAGE);
}

bool FittedWeapon::isArea() const {
    return weapon_.getSplashRange() > 0;
}

double FittedWeapon::dps() const {
    const float seconds = delay();
    if (seconds <= 0) return 0;
    // The average gain from criticals: without parts 1 + 0.2 × 0.5 = 1.1, so damage 10, one shot
    // and a delay of 0.5 give 22.
    const double criticalGain = 1 + static_cast<double>(criticalChance()) * (criticalDamage() - 1);
    return damage() * weapon_.getCount() / seconds * criticalGain;
}
