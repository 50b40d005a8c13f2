// Nominal damage per second against one enemy, the figure the simulator ranks weapons by and reports:
// damage per hit × shots per burst ÷ delay, with the expected gain of critical hits.
#pragma once

class AmmoNode;
class InfoAmmo;

namespace balancesim {

// A weapon on its own, without parts.
double weaponDps(const InfoAmmo& weapon);
// A weapon slot on the wall with its fitted parts; 0 for an empty slot.
double slotDps(const AmmoNode& slot);
// The slot's damage per second once its weapon is one level higher (same parts).
double slotDpsAfterLevelUp(const AmmoNode& slot);

}  // namespace balancesim
