// The application files the battle names beyond the toolkit's: the sprite sheet, the field pictures,
// the frames of the HUD, the wall, the enemies and the projectiles, the sounds of shots and deaths
// and the particle files of weapons and deaths.
#pragma once

#include <string>

#include "ui/AppFiles.h"

class BattleFiles {
public:
    static constexpr const char* kSpriteSheet = "res/ui.plist";
    static constexpr const char* kGroundPicture = "res/field_bg.png";
    static constexpr const char* kBackdropPicture = "res/field_bg2.png";

    static constexpr const char* kWallBarBackFrame = "barbg.png";
    static constexpr const char* kWallBarFrame = "bar.png";
    static constexpr const char* kBulletFrame = "bullet.png";
    static constexpr const char* kManageFrame = "icon_top_manage.png";
    static constexpr const char* kMissionFrame = "icon_top_mission.png";
    static constexpr const char* kShopFrame = "icon_top_shop.png";
    static constexpr const char* kOptionFrame = "icon_top_option.png";

    static constexpr const char* kBombSound = "sound/weapon_bomb.mp3";
    static constexpr const char* kDieSound = "sound/die1.mp3";
    static constexpr const char* kBigDieSound = "sound/die2.mp3";
    static constexpr const char* kDieParticle = "res/particle/enemy_1_die.plist";
    static constexpr const char* kBigDieParticle = "res/particle/enemy_2_die.plist";

    // The three particle files of a weapon kind: its muzzle, its projectile's tail and its hit.
    static constexpr const char* kShotParticle = "shot";
    static constexpr const char* kTailParticle = "tail";
    static constexpr const char* kExplodeParticle = "explode";
    static std::string WeaponParticle(int weapon, const char* part);
    // The sound of a weapon kind's shot; null for a kind that fires silently.
    static const char* ShotSound(int weapon);

    // An enemy kind's picture: its walk and its attack, two frames each.
    static constexpr const char* kMovePose = "move";
    static constexpr const char* kAttackPose = "attk";
    static constexpr int kPoseFrames = 2;
    static std::string EnemyFrame(int kind, const char* pose, int frame);

    // Every file above, for the weapon kinds of the loaded tables and the enemy kinds the stages send.
    static AppFiles Named();
};
