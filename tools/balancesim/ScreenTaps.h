// What a player's taps on the screens do, called the way the screens call them: the same economy
// operations, followed by the same redraws of the HUD. Each answers whether it went through.
#pragma once

#include "catalogue/GameTypes.h"

class GameScene;
class InfoAmmo;
class InfoPart;
class InfoShop;

namespace balancesim {

class ScreenTaps {
public:
    // What went through so far.
    struct Tally {
        int weaponLevelUps = 0;
        int wallLevelUps = 0;
        int draws = 0;
        int gradeUps = 0;
    };

    explicit ScreenTaps(GameScene& scene) : scene_(scene) {}

    const Tally& tally() const { return tally_; }
    GameScene& scene() const { return scene_; }

    // Item detail: the level-up button.
    bool levelUpWeapon(InfoAmmo& weapon);
    // Inventory, wall tab: a wall row's level-up.
    bool levelUpWall(E_Wall kind);
    // Inventory: a draw button, confirmed.
    bool draw(ItemType type, int draw);
    // Inventory: the storage button, confirmed.
    bool buyStorage(ItemType type);
    // Grade-up screen: picks the materials (the lowest levels first) and merges; false, with nothing
    // picked or consumed, when the owned items do not pay for the next grade.
    bool gradeUp(InfoAmmo& target);
    bool gradeUp(InfoPart& target);
    // Whether the owned items would pay for the target's next grade (nothing stays picked).
    static bool canGradeUp(const InfoAmmo& target);
    static bool canGradeUp(const InfoPart& target);
    // Missions: the claim of a chain's current level.
    bool claimMission(MissionType type);
    // Shop: a free offer (the video is watched to the end at once) or a goods-priced one.
    bool takeOffer(const InfoShop& offer);
    // Selection drawer: the weapon and parts of every slot at once (unique numbers, 0 for none); the
    // slots are redrawn only when something changed, since a redraw cuts every running burst.
    void equip(const int (&weapons)[6], const int (&parts)[6][4]);
    // Stage arrows: one level up or down.
    void stepStage(bool up);

private:
    void afterPurchase();

    GameScene& scene_;
    Tally tally_;
};

}  // namespace balancesim
