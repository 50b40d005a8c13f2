// Buying more storage places for weapons or parts with rubies: the price steps, the confirmation's
// texts and the purchase.
#pragma once

#include <string>

#include "catalogue/GameTypes.h"
#include "screens/Outcome.h"

class StorageExpansion {
public:
    static constexpr int kPlacesPerPurchase = 5;

    // Rubies for the next purchase at that capacity: 10 below 150, 20 below 200, and so on.
    static int GetPrice(int capacity);
    static std::string GetConfirmTitle(ItemType type);
    static std::string GetConfirmText(ItemType type);
    // Takes the price and adds the places, then saves both documents; refused with "pool_ruby"
    // (and nothing taken) when the rubies held are fewer than the price.
    static Outcome Buy(ItemType type);
};
