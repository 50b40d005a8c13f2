// The materials a grade-up consumes: which owned items may be picked as main or sub material for a
// target, and the profile's pick lists that the selection fills and the grade-up empties.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoGradeData.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefVector.h"

// Main materials are of the target's own kind; sub materials of any kind.
enum MaterialRole : int {
    MATERIAL_MAIN = 0,
    MATERIAL_SUB = 1,
};

// Item is InfoAmmo or InfoPart.
template <typename Item>
class MaterialPicks {
public:
    // The profile's pick list of that role.
    static eng::RefVector<Item>& GetPicks(MaterialRole role);
    // An owned item may be picked when it is in no slot, is not the target, has the required grade
    // and is not picked in the other role; a main material must also be of the target's kind.
    static bool IsEligible(const Item& item, const Item& target, MaterialRole role, int grade);
    // The eligible items in the profile's sorted order, picked ones included.
    static eng::RefVector<Item> GetCandidates(const Item& target, MaterialRole role, int grade);
    // A tap on a candidate: a picked item is unpicked, another is picked while the list holds fewer
    // than `count`. False when nothing changed (also for no item).
    static bool Toggle(Item* item, MaterialRole role, int count);
    // Whether the picks pay for the target's next grade: enough of each role, and every pick still
    // owned and eligible (an item consumed or fitted since it was picked is not).
    static bool ArePaid(const Item& target, const InfoGradeData& cost);
    // Fills both pick lists up to the counts the cost asks (main first, so that the sub materials
    // never take what the main ones need) with eligible items, the lowest level first; picks already
    // made stay.
    static void AutoPick(const Item& target, const InfoGradeData& cost);
    // Drops every pick of both roles.
    static void Clear();
};

// Empties the four pick lists of the profile.
void ClearAllMaterialPicks();
