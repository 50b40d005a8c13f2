// The profile's operations on owned weapons or owned parts under one name per item class, so the
// rules shared by both (storage, draws, materials, grade-up) are written once.
#pragma once

#include <cstddef>
#include <type_traits>

#include "catalogue/GameTypes.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "engine/base/RefVector.h"
#include "profile/UserInfo.h"

template <typename Item>
struct OwnedItems;

template <>
struct OwnedItems<InfoAmmo> {
    static constexpr ItemType kType = ITEM_AMMO;
    static constexpr MissionType kGradeMission = MISSION_AMMO_GRADE;

    static UserInfo& user() { return *UserInfo::Instance(); }
    static InfoAmmo* find(int unique) { return user().getAmmo(unique); }
    static std::size_t count() { return user().getAmmo().size(); }
    static int storage() { return user().getAmmoStorage(); }
    static void setStorage(int places) { user().setAmmoStorage(places); }
    static void add(int kind, int level, int grade) { user().addAmmo(kind, level, grade); }
    static void erase(int unique) { user().eraseAmmo(unique); }
    static void sort() { user().sortAmmo(); }
    static const eng::RefVector<InfoAmmo>& sorted() { return user().getAmmoVector(); }
    static eng::RefVector<InfoAmmo>& mainPicks() { return user().selectAmmoMain; }
    static eng::RefVector<InfoAmmo>& subPicks() { return user().selectAmmoSub; }
};

template <>
struct OwnedItems<InfoPart> {
    static constexpr ItemType kType = ITEM_PART;
    static constexpr MissionType kGradeMission = MISSION_PART_GRADE;

    static UserInfo& user() { return *UserInfo::Instance(); }
    static InfoPart* find(int unique) { return user().getPart(unique); }
    static std::size_t count() { return user().getPart().size(); }
    static int storage() { return user().getPartStorage(); }
    static void setStorage(int places) { user().setPartStorage(places); }
    static void add(int kind, int level, int grade) { user().addPart(kind, level, grade); }
    static void erase(int unique) { user().erasePart(unique); }
    static void sort() { user().sortPart(); }
    static const eng::RefVector<InfoPart>& sorted() { return user().getPartVector(); }
    static eng::RefVector<InfoPart>& mainPicks() { return user().selectPartMain; }
    static eng::RefVector<InfoPart>& subPicks() { return user().selectPartSub; }
};

// Calls `fn` with the tag of the item class that serves an ItemType (a null InfoAmmo* or InfoPart*).
template <typename Fn>
decltype(auto) withItemType(ItemType type, Fn&& fn) {
    if (type == ITEM_AMMO) return fn(static_cast<InfoAmmo*>(nullptr));
    return fn(static_cast<InfoPart*>(nullptr));
}

// How many items of that type the player owns, and how many the storage takes.
inline int ownedCount(ItemType type) {
    return withItemType(type, [](auto* tag) {
        return static_cast<int>(OwnedItems<std::remove_pointer_t<decltype(tag)>>::count());
    });
}
inline int storageCapacity(ItemType type) {
    return withItemType(
        type, [](auto* tag) { return OwnedItems<std::remove_pointer_t<decltype(tag)>>::storage(); });
}
