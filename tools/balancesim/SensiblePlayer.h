// The player a designer has in mind: claims missions and free shop offers as soon as they are there,
// draws whenever the goods allow (buying storage when it is full), keeps the best weapons and parts
// fitted, grades fitted items up when the spare items pay for it, repairs the wall's standing after
// each defeat, and spends the rest of the gold on the weapon level that adds the most damage per gold.
#pragma once

#include <cstddef>

#include "catalogue/GameTypes.h"
#include "tools/balancesim/Player.h"
#include "tools/balancesim/StagePilot.h"

namespace balancesim {

class SensiblePlayer : public Player {
public:
    // Draw index of the single and ten-draw for coins, and the single draw for rubies.
    static constexpr int kCoinDraw = 1;
    static constexpr int kCoinTenDraw = 2;
    static constexpr int kRubyDraw = 3;

    void act(ScreenTaps& taps, const Moment& now) override;

private:
    void claimMissions(ScreenTaps& taps);
    void takeFreeOffers(ScreenTaps& taps);
    void drawWhileAffordable(ScreenTaps& taps);
    // A draw of `type` with room made for it (storage bought when full); false when not affordable.
    bool drawOnce(ScreenTaps& taps, ItemType type, int draw);
    void equipBest(ScreenTaps& taps);
    void gradeUpFitted(ScreenTaps& taps);
    // False while gold is being saved for a wall level owed since a defeat.
    bool payWall(ScreenTaps& taps);
    // The fitted weapon level with the most damage per gold, again and again; the wall once every
    // fitted weapon is at its cap.
    void levelUpWeapons(ScreenTaps& taps);
    void levelUpWallWhileAffordable(ScreenTaps& taps);

    StagePilot pilot_;
    ItemType nextDrawType_ = ITEM_AMMO;
    // One level of each wall row is owed for every defeat.
    int wallLevelsOwed_[3] = {};
    // Items owned when equipment and grade-ups were last looked at; both are redone on a change.
    std::size_t lastOwned_ = 0;
};

}  // namespace balancesim
