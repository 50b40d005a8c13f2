/*
 * Decides which owned items can pay for a grade-up and manages the two pick lists held with the
 * owned items. IsEligible is the single rule: candidates are filtered by it when shown, and
 * ArePaid applies it again to each pick, because items can change after being picked. AutoPick
 * builds on the same candidates. The lists are shared state per item type, so picks last until
 * they are toggled off or cleared.
 */
#include "screens/MaterialPicks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "screens/OwnedItems.h"

namespace {

MaterialRole otherRole(MaterialRole role) {
    return role == MATERIAL_MAIN ? MATERIAL_SUB : MATERIAL_MAIN;
}

// What a grade-up asks of each of its two material picks.
struct MaterialNeed {
    MaterialRole role;
    int grade;
    int count;
};
// Main comes first in the array, and AutoPick depends on that order.
std::array<MaterialNeed, 2> needsOf(const InfoGradeData& cost) {
    return {{{MATERIAL_MAIN, cost.getMaterialMainGrade(), cost.getMaterialMainCount()},
             {MATERIAL_SUB, cost.getMaterialSubGrade(), cost.getMaterialSubCount()}}};
}

}  // namespace

template <typename Item>
eng::RefVector<Item>& MaterialPicks<Item>::GetPicks(MaterialRole role) {
    return role == MATERIAL_MAIN ? OwnedItems<Item>::mainPicks() : OwnedItems<Item>::subPicks();
}

template <typename Item>
bool MaterialPicks<Item>::IsEligible(const Item& item, const Item& target, MaterialRole role, int grade) {
    // The profile's own copy, not a stale one whose unique number was reused.
    if (OwnedItems<Item>::find(item.getUniqueIndex()) != &item) return false;
    if (item.isSlot() || item.getUniqueIndex() == target.getUniqueIndex()) return false;
    // Looking in the other role's list keeps one item from paying for both roles.
    if (item.getGrade() != grade || GetPicks(otherRole(role)).contains(&item)) return false;
    // Only the main role compares kinds; a sub material has passed every test by now.
    return role == MATERIAL_SUB || item.getIndex() == target.getIndex();
}

template <typename Item>
eng::RefVector<Item> MaterialPicks<Item>::GetCandidates(const Item& target, MaterialRole role, int grade) {
    eng::RefVector<Item> candidates;
    for (Item* item : OwnedItems<Item>::sorted()) {
        if (IsEligible(*item, target, role, grade)) candidates.pushBack(item);
    }
    return candidates;
}

template <typename Item>
bool MaterialPicks<Item>::Toggle(Item* item, MaterialRole role, int count) {
    if (item == nullptr) return false;
    eng::RefVector<Item>& picks = GetPicks(role);
    // Unpicking is tried before the limit is checked, so a full list can still be reduced. With a
    // count of 2 and two picks, tapping a third item returns false, while tapping a picked one
    // removes it.
    if (picks.eraseObject(item)) return true;
    if (count < 0 || picks.size() >= static_cast<std::size_t>(count)) return false;
    picks.pushBack(item);
    return true;
}

template <typename Item>
bool MaterialPicks<Item>::ArePaid(const Item& target, const InfoGradeData& cost) {
    for (const MaterialNeed& need : needsOf(cost)) {
        const eng::RefVector<Item>& picks = GetPicks(need.role);
        // A negative count is read as 0 before the cast; -1 as a size_t would be a huge number
        // that no list could reach.
        if (picks.size() < static_cast<std::size_t>(need.count < 0 ? 0 : need.count)) return false;
        for (const Item* pick : picks) {
            if (!IsEligible(*pick, target, need.role, need.grade)) return false;
        }
    }
    return true;
}

template <typename Item>
void MaterialPicks<Item>::AutoPick(const Item& target, const InfoGradeData& cost) {
    for (const MaterialNeed& need : needsOf(cost)) {
        eng::RefVector<Item>& picks = GetPicks(need.role);
        // Candidates are gathered anew for each role. In the second round the main picks just made
        // are already in their list, so IsEligible leaves them out.
        const eng::RefVector<Item> candidates = GetCandidates(target, need.role, need.grade);
        std::vector<Item*> byLevel(candidates.begin(), candidates.end());
        // The stable sort keeps the profile's sorted order among items of equal level.
        std::stable_sort(byLevel.begin(), byLevel.end(),
                         [](const Item* a, const Item* b) { return a->getLevel() < b->getLevel(); });
        for (Item* item : byLevel) {
            // Picks already made count towards the limit: with 3 needed and 1 picked, two more are
            // added.
            if (picks.size() >= static_cast<std::size_t>(std::max(need.count, 0))) break;
            if (!picks.contains(item)) picks.pushBack(item);
        }
    }
}

template <typename Item>
void MaterialPicks<Item>::Clear() {
    OwnedItems<Item>::mainPicks().clear();
    OwnedItems<Item>::subPicks().clear();
}

// The member bodies are in this source file, so the two supported item types are instantiated here
// for other files to link against.
template class MaterialPicks<InfoAmmo>;
template class MaterialPicks<InfoPart>;

void ClearAllMaterialPicks() {
    MaterialPicks<InfoAmmo>::Clear();
    MaterialPicks<InfoPart>::Clear();
}
