// Random draws of weapons or parts for coins or rubies: the four offers of each item type, the texts
// of their buttons and confirmations, and the purchase that adds the drawn items.
#pragma once

#include <string>
#include <vector>

#include "catalogue/GameTypes.h"
#include "screens/Outcome.h"

class GachaPurchase {
public:
    static constexpr int kDrawCount = 4;

    // What one draw button costs and gives.
    struct Offer {
        int goods;
        int price;
        int count;
    };
    struct Result {
        Outcome outcome;
        // The kinds drawn, in order; each is now a new owned item at grade 1 and level 1.
        std::vector<int> kinds;
    };

    // Draw 1 to 4: single and ten-draw for coins, single and ten-draw for rubies.
    static Offer GetOffer(ItemType type, int draw);
    // The button's caption ("Weapon x10").
    static std::string GetButtonTitle(ItemType type, int draw);
    static std::string GetConfirmTitle();
    // The confirmation, stating goods, price and count; ruby draws add the rare-draw paragraph.
    static std::string GetConfirmText(ItemType type, int draw);
    // The odds of the draw, a line for each chance: "Pistol 50%", ..., kinds of the same chance
    // together ("Tank gun, Cannon 14.29% each").
    static std::string GetOddsText(ItemType type, int draw);
    // Refused with "pool_bag" when the drawn items would not fit the storage, then with the toast that
    // names the goods ("pool_coin", "pool_ruby") when fewer are held than the price; a refusal takes
    // and adds nothing. Otherwise the
    // price is taken, the items added and both documents saved.
    static Result Buy(ItemType type, int draw);
};
