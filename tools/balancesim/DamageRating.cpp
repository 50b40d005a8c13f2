/*
 * Turns a weapon's or slot's figures into damage per second through one shared formula, so bare
 * weapons, fitted slots and a slot one level higher can be compared.
 */
#include "tools/balancesim/DamageRating.h"

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "catalogue/InfoAmmo.h"

namespace balancesim {

namespace {

double dps(double damage, double count, double delay, double criticalChance, double criticalDamage) {
    if (delay <= 0) return 0;
    // Critical hits count by their average: 10 damage, 3 shots, delay 0.5, chance 0.2 and factor 2
    // give 60 × 1.2 = 72.
    return damage * count / delay * (1 + criticalChance * (criticalDamage - 1));
}

}  // namespace

double weaponDps(const InfoAmmo& weapon) {
    return dps(weapon.getPower(weapon.getGrade(), weapon.getLevel()), weapon.getCount(), weapon.getDelay(),
               AmmoNode::kBaseCriticalChance, AmmoNode::kBaseCriticalDamage);
}

double slotDps(const AmmoNode& slot) {
    const InfoAmmo* weapon = slot.getInfo();
    if (!weapon) return 0;
    return dps(slot.getDamage(true), weapon->getCount(), slot.getDelay(true), slot.getCriticalPer(true),
               slot.getCriticalDmg(true));
}

double slotDpsAfterLevelUp(const AmmoNode& slot) {
    const InfoAmmo* weapon = slot.getInfo();
    if (!weapon) return 0;
    const double now = weapon->getPower(weapon->getGrade(), weapon->getLevel());
    // Guards the division below; power rising from 100 to 120 turns 90 into 108.
    if (now <= 0) return 0;
    // The damage parts multiply the weapon's power, so the slot's figure scales with it.
    return slotDps(slot) * weapon->getPower(weapon->getGrade(), weapon->getLevel() + 1) / now;
}

}  // namespace balancesim
