/*
 * Ranks the owned weapons by damage per second, keeps the best of them and spreads them over the
 * wall slots. The new arrangement is first built in a local array, where weapons that already have
 * a slot claim it and the rest fill the gaps. It is written to the profile only after it has been
 * compared with the old one.
 */
#include "screens/EquipBest.h"

#include <algorithm>
#include <vector>

#include "catalogue/FittedWeapon.h"
#include "profile/UserInfo.h"

namespace {

struct Ranked {
    InfoAmmo* weapon;
    double dps;
    bool fitted;
};

// Parts multiply every weapon's figure alike, so the weapons rank by their own.
std::vector<InfoAmmo*> bestWeapons(std::size_t count) {
    std::vector<Ranked> ranked;
    for (const auto& [unique, weapon] : UserInfo::Instance()->getAmmo())
        ranked.push_back({weapon.get(), FittedWeapon(*weapon).dps(), weapon->isSlot()});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.dps != b.dps) return a.dps > b.dps;
        if (a.fitted != b.fitted) return a.fitted;
        return a.weapon->getUniqueIndex() < b.weapon->getUniqueIndex();
    });
    std::vector<InfoAmmo*> best;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i)
        best.push_back(ranked[i].weapon);
    return best;
}

}  // namespace

int EquipBest::Apply() {
    UserInfo* user = UserInfo::Instance();
    std::vector<InfoAmmo*> newcomers;
    // Indexed by slot number, which starts at 1, so element 0 is unused; a 0 value marks a slot
    // still free.
    int slotWeapons[UserInfo::kSlotCount + 1] = {};
    for (InfoAmmo* weapon : bestWeapons(UserInfo::kSlotCount)) {
        const int slot = weapon->getSlot();
        if (slot != 0)
            slotWeapons[slot] = weapon->getUniqueIndex();
        else
            newcomers.push_back(weapon);
    }
    auto next = newcomers.begin();
    int changed = 0;
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
        // If slots 2 and 4 are claimed, the strongest newcomer goes to 1, the next to 3 and the
        // third to 5.
        if (slotWeapons[slot] == 0 && next != newcomers.end())
            slotWeapons[slot] = (*next++)->getUniqueIndex();
        if (user->getAmmoSlotUniqueIndex(slot) != slotWeapons[slot]) ++changed;
    }
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
        user->setAmmoSlotUniqueIndex(slot, slotWeapons[slot]);
    return changed;
}
