// The game's shared enumerations: kinds, goods, resources, save documents, stage modes, item types,
// mission types and shop tabs. Plain enums over int, so that stored numbers convert with a cast.
#pragma once

// Weapon kind, the "idx" of table "ammo".
enum E_Ammo : int {
    AMMO_PISTOL = 1,
    AMMO_MACHINE_GUN = 2,
    AMMO_SHOTGUN = 3,
    AMMO_GRENADE = 4,
    AMMO_SNIPER = 5,
    AMMO_FLAMETHROWER = 6,
    AMMO_TANK = 7,
    AMMO_MISSILE = 8,
    AMMO_CANNON = 9,
    AMMO_HEAVY_MACHINE_GUN = 10,
};

// Part kind, the "idx" of table "part": 1 to 5 raise a weapon value, 6 to 10 act on a hit by chance.
enum E_Part : int {
    PART_DAMAGE = 1,
    PART_CRITICAL_PROB = 2,
    PART_CRITICAL_DAMAGE = 3,
    PART_RANGE = 4,
    PART_DELAY = 5,
    PART_WEAKEN = 6,
    PART_STUN = 7,
    PART_STOP = 8,
    PART_SLOW = 9,
    PART_PUSH = 10,
};

// Wall statistic, the "idx" of table "wall".
enum E_Wall : int {
    WALL_MAX_HP = 1,
    WALL_HEAL = 2,
};

// Enemy kind, the "idx" of table "enemy" (1 to 10 walk up and strike, 11 to 20 throw).
enum E_Enemy : int {};

enum E_Goods : int {
    GOODS_GOLD = 1,
    GOODS_RUBY = 2,
    GOODS_COIN = 3,
};

// A reward or price: goods (with an E_Goods), a weapon or a part (with a kind).
enum E_Resources : int {
    RESOURCES_GOODS = 1,
    RESOURCES_AMMO = 2,
    RESOURCES_PART = 3,
};

enum E_Save : int {
    SAVE_GOODS = 1,
    SAVE_PROGRESS = 2,
};

// Mode 0 sends few strong enemies, mode 2 many weak ones.
enum StageMode : int {
    STAGE_MODE_FEW = 0,
    STAGE_MODE_NORMAL = 1,
    STAGE_MODE_MANY = 2,
};

enum ItemType : int {
    ITEM_AMMO = 0,
    ITEM_PART = 1,
};

// What a mission chain counts.
enum MissionType : int {
    MISSION_KILL_NORMAL = 1,
    MISSION_KILL_FEW = 2,
    MISSION_KILL_MANY = 3,
    MISSION_FREE_SHOP = 4,
    MISSION_GOLD = 5,
    MISSION_COIN = 6,
    MISSION_RUBY = 7,
    MISSION_AMMO_GRADE = 8,
    MISSION_PART_GRADE = 9,
    MISSION_STAGE_GRADE = 10,
};

// The number of a shop tab ("shop_tab_%d").
enum ShopType : int {};
