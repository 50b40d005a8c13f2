/*
 * Builds the names of the battle's files from weapon and enemy kinds and collects them into one
 * list. The battle code calls the same builders, as EnemyNode does with EnemyFrame, so a naming
 * rule changed here changes for the list and for its users together. Named reads the weapon and
 * stage tables through GameMgr, so these must be loaded first.
 */
#include "battle/BattleFiles.h"

#include <set>

#include "battle/GameScene.h"
#include "catalogue/GameMgr.h"
#include "catalogue/InfoAmmo.h"

// Weapon 3 with part "tail" gives "res/particle/ammo_3_tail.plist".
std::string BattleFiles::WeaponParticle(int weapon, const char* part) {
    return "res/particle/ammo_" + std::to_string(weapon) + "_" + part + ".plist";
}

// The result points to a string literal, so the caller may keep it and must not free it.
const char* BattleFiles::ShotSound(int weapon) {
    switch (weapon) {
        case AMMO_PISTOL:
            return "sound/weapon_pistol.mp3";
        case AMMO_MACHINE_GUN:
        case AMMO_HEAVY_MACHINE_GUN:
            return "sound/weapon_machinegun.mp3";
        case AMMO_SHOTGUN:
            return "sound/weapon_shotgun.mp3";
        case AMMO_GRENADE:
            return "sound/weapon_grenade.mp3";
        case AMMO_SNIPER:
            return "sound/weapon_sniper.mp3";
        case AMMO_FLAMETHROWER:
            return "sound/weapon_fire.mp3";
        case AMMO_TANK:
            return "sound/weapon_tank.mp3";
        case AMMO_MISSILE:
            return "sound/weapon_missile.mp3";
        case AMMO_CANNON:
            return "sound/weapon_cannon.mp3";
        default:
            return nullptr;
    }
}

// Kind 7, pose "move" and frame 1 give "7_move_1.png"; frames count from 1.
std::string BattleFiles::EnemyFrame(int kind, const char* pose, int frame) {
    return std::to_string(kind) + "_" + pose + "_" + std::to_string(frame) + ".png";
}

AppFiles BattleFiles::Named() {
    AppFiles files;
    files.atlases = {kSpriteSheet};
    files.pictures = {kGroundPicture, kBackdropPicture};
    files.frames = {kWallBarBackFrame, kWallBarFrame, kBulletFrame, kManageFrame,
                    kMissionFrame,     kShopFrame,    kOptionFrame};
    files.sounds = {kBombSound, kDieSound, kBigDieSound};
    files.particles = {kDieParticle, kBigDieParticle};

    for (const InfoAmmo* weapon : GameMgr::GetAmmoInfo()) {
        const int kind = weapon->getIndex();
        for (const char* part : {kShotParticle, kTailParticle, kExplodeParticle})
            files.particles.push_back(WeaponParticle(kind, part));
        if (const char* sound = ShotSound(kind)) files.sounds.push_back(sound);
    }

    // Stages can share enemy kinds; the set keeps each kind once, and each then adds four frames,
    // two poses of two pictures.
    std::set<int> enemyKinds;
    for (int level = 1; level <= GameScene::kTopStageLevel; ++level)
        for (int pick : {1, 2})
            enemyKinds.insert(GameMgr::GetStageEnemy(level, pick));
    for (int kind : enemyKinds)
        for (const char* pose : {kMovePose, kAttackPose})
            for (int frame = 1; frame <= kPoseFrames; ++frame)
                files.frames.push_back(EnemyFrame(kind, pose, frame));
    return files;
}
