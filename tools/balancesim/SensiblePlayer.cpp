/*
 * Plays the battle once per simulated second, spending what the profile holds through ScreenTaps.
 * act() sets the order: steer the stage, collect rewards, draw items, refit and merge them, then
 * spend gold. Collecting comes before drawing so that its proceeds can pay for the same second's
 * draws. Wall levels owed after a defeat are paid before any weapon level. That debt, the type to
 * draw next and the last item count carry over from one second to the next.
 */
#include "tools/balancesim/SensiblePlayer.h"

#include <algorithm>
#include <vector>

#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "catalogue/FittedWeapon.h"
#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "catalogue/InfoShop.h"
#include "catalogue/InfoWall.h"
#include "profile/UserInfo.h"
#include "screens/GachaPurchase.h"
#include "screens/LevelUp.h"
#include "screens/OwnedItems.h"
#include "screens/ShopPurchase.h"
#include "screens/StorageExpansion.h"
#include "tools/balancesim/ScreenTaps.h"

namespace balancesim {

namespace {

// Part kinds in the order a player fits them: straight damage first, then criticals and speed, the
// on-hit effects, and range last (every enemy walks into range anyway).
constexpr int kPartPriority[] = {
    PART_DAMAGE, PART_CRITICAL_DAMAGE, PART_CRITICAL_PROB, PART_DELAY, PART_SLOW, PART_STUN,
    PART_STOP,   PART_WEAKEN,          PART_PUSH,          PART_RANGE};
// A safety bound on the level-ups of one second.
constexpr int kMaxLevelUpsPerSecond = 1000;

// A kind missing from the list gets the list's length, 10, and so sorts after the listed ones,
// which rank from 0 for PART_DAMAGE to 9 for PART_RANGE.
int partRank(int kind) {
    const auto* at = std::find(std::begin(kPartPriority), std::end(kPartPriority), kind);
    return static_cast<int>(at - std::begin(kPartPriority));
}

std::size_t ownedItems() {
    UserInfo* user = UserInfo::Instance();
    return user->getAmmo().size() + user->getPart().size();
}

// Owned weapons, the most damage per second first (ties by unique number, so runs repeat).
std::vector<InfoAmmo*> weaponsByDamage() {
    std::vector<InfoAmmo*> weapons(UserInfo::Instance()->getAmmoVector().begin(),
                                   UserInfo::Instance()->getAmmoVector().end());
    std::stable_sort(weapons.begin(), weapons.end(), [](const InfoAmmo* a, const InfoAmmo* b) {
        const double da = FittedWeapon(*a).dps(), db = FittedWeapon(*b).dps();
        return da != db ? da > db : a->getUniqueIndex() < b->getUniqueIndex();
    });
    return weapons;
}

// Owned parts in fitting order: kind priority, then the higher grade.
std::vector<InfoPart*> partsByPriority() {
    std::vector<InfoPart*> parts(UserInfo::Instance()->getPartVector().begin(),
                                 UserInfo::Instance()->getPartVector().end());
    std::stable_sort(parts.begin(), parts.end(), [](const InfoPart* a, const InfoPart* b) {
        if (a->getIndex() != b->getIndex()) return partRank(a->getIndex()) < partRank(b->getIndex());
        if (a->getGrade() != b->getGrade()) return a->getGrade() > b->getGrade();
        return a->getUniqueIndex() < b->getUniqueIndex();
    });
    return parts;
}

}  // namespace

void SensiblePlayer::act(ScreenTaps& taps, const Moment& now) {
    pilot_.fly(taps, now);
    if (now.defeatBegan) {
        // Debts add up: a second defeat before the first is paid leaves two levels owed of each
        // kind.
        ++wallLevelsOwed_[WALL_MAX_HP];
        ++wallLevelsOwed_[WALL_HEAL];
    }
    claimMissions(taps);
    takeFreeOffers(taps);
    drawWhileAffordable(taps);
    // The item count stands in for a change of the inventory. Merging works on what is fitted, so
    // the best items go on first; it changes grades and uses up spares, so the choice is made
    // again. Counting after the merges keeps the lost materials from causing another refit next
    // second.
    if (ownedItems() != lastOwned_) {
        equipBest(taps);
        gradeUpFitted(taps);
        equipBest(taps);
        lastOwned_ = ownedItems();
    }
    if (payWall(taps)) levelUpWeapons(taps);
}

void SensiblePlayer::claimMissions(ScreenTaps& taps) {
    for (int type = MISSION_KILL_NORMAL; type <= MISSION_STAGE_GRADE; ++type)
        while (taps.claimMission(static_cast<MissionType>(type))) {
        }
}

void SensiblePlayer::takeFreeOffers(ScreenTaps& taps) {
    for (const InfoShop* offer : ShopPurchase::ListedOffers())
        if (ShopPurchase::IsFree(*offer) && ShopPurchase::Check(*offer).isDone()) taps.takeOffer(*offer);
}

void SensiblePlayer::drawWhileAffordable(ScreenTaps& taps) {
    // A successful draw of any size switches the type, so weapons and parts alternate. The loop
    // stops when the current type can have none of the three draws, without trying the other, and
    // the next second starts with that same type.
    for (;;) {
        const ItemType type = nextDrawType_;
        const bool drawn = drawOnce(taps, type, kCoinTenDraw) || drawOnce(taps, type, kCoinDraw) ||
                           drawOnce(taps, type, kRubyDraw);
        if (!drawn) return;
        nextDrawType_ = type == ITEM_AMMO ? ITEM_PART : ITEM_AMMO;
    }
}

bool SensiblePlayer::drawOnce(ScreenTaps& taps, ItemType type, int draw) {
    UserInfo* user = UserInfo::Instance();
    const GachaPurchase::Offer offer = GachaPurchase::GetOffer(type, draw);
    if (user->getGoods(offer.goods) < offer.price) return false;
    // An exact fit is enough: with 100 places, 90 owned plus 10 drawn needs no storage, while 91
    // owned does. Capacity and price are read again on each pass, as one purchase may not make
    // enough room.
    while (ownedCount(type) + offer.count > storageCapacity(type)) {
        // Rubies go to storage before any ruby draw.
        const int price = StorageExpansion::GetPrice(storageCapacity(type));
        if (user->getGoods(GOODS_RUBY) < price || !taps.buyStorage(type)) return false;
    }
    // Storage may have used the rubies a ruby draw needs, so the price is checked again.
    return user->getGoods(offer.goods) >= offer.price && taps.draw(type, draw);
}

void SensiblePlayer::equipBest(ScreenTaps& taps) {
    UserInfo* user = UserInfo::Instance();
    user->sortAmmo();
    user->sortPart();
    const std::vector<InfoAmmo*> weapons = weaponsByDamage();
    const std::size_t fitted = std::min<std::size_t>(weapons.size(), UserInfo::kSlotCount);

    // Weapons among the best that are already on the wall keep their slot; the others fill the rest.
    int slots[6] = {};
    std::vector<InfoAmmo*> incoming;
    for (std::size_t i = 0; i < fitted; ++i) {
        const int slot = user->isAmmoSlot(weapons[i]->getUniqueIndex());
        // Leaving a weapon where it is avoids a needless change, and with it a redraw that would
        // cut running bursts.
        if (slot != 0 && slots[slot] == 0) {
            slots[slot] = weapons[i]->getUniqueIndex();
        } else {
            incoming.push_back(weapons[i]);
        }
    }
    // If the strongest weapon stays in slot 3 and four others are new, they take slots 1, 2, 4 and
    // 5 in order of strength.
    for (int slot = 1; slot <= UserInfo::kSlotCount && !incoming.empty(); ++slot) {
        if (slots[slot] != 0) continue;
        slots[slot] = incoming.front()->getUniqueIndex();
        incoming.erase(incoming.begin());
    }

    // Each part, best first, goes to the strongest weapon with a free part slot and no part of its kind.
    std::vector<int> slotOrder;
    // Lists the slots from the strongest weapon down, which need not follow their numbers; in that
    // example the order starts 3, 1, 2.
    for (std::size_t i = 0; i < fitted; ++i)
        for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot)
            if (slots[slot] == weapons[i]->getUniqueIndex()) slotOrder.push_back(slot);
    int parts[6][4] = {};
    int kinds[6][4] = {};
    for (const InfoPart* part : partsByPriority()) {
        for (int slot : slotOrder) {
            int free = 0;
            bool sameKind = false;
            // Counting down leaves free at the lowest empty place: with only place 1 taken it ends
            // at 2. Zero means the slot is full.
            for (int sub = UserInfo::kPartSlotCount; sub >= 1; --sub) {
                if (parts[slot][sub] == 0) free = sub;
                sameKind = sameKind || (parts[slot][sub] != 0 && kinds[slot][sub] == part->getIndex());
            }
            if (free == 0 || sameKind) continue;
            parts[slot][free] = part->getUniqueIndex();
            kinds[slot][free] = part->getIndex();
            break;
        }
    }
    taps.equip(slots, parts);
}

// Reads the fitted items back from the profile, so equip must have run before. Lower slots go
// first, and a weapon before its parts, which gives them first call on shared spares.
void SensiblePlayer::gradeUpFitted(ScreenTaps& taps) {
    UserInfo* user = UserInfo::Instance();
    for (int slot = 1; slot <= UserInfo::kSlotCount; ++slot) {
        if (InfoAmmo* weapon = user->getAmmo(user->getAmmoSlotUniqueIndex(slot)))
            while (taps.gradeUp(*weapon)) {
            }
        for (int sub = 1; sub <= UserInfo::kPartSlotCount; ++sub)
            if (InfoPart* part = user->getPart(user->getPartSlotUniqueIndex(slot, sub)))
                while (taps.gradeUp(*part)) {
                }
    }
}

// Pays at most one level of each kind per call, so three owed levels take at least three seconds.
// The second kind is tried even if the first cannot be paid; true means that no debt is left.
bool SensiblePlayer::payWall(ScreenTaps& taps) {
    UserInfo* user = UserInfo::Instance();
    bool settled = true;
    for (E_Wall kind : {WALL_MAX_HP, WALL_HEAL}) {
        if (wallLevelsOwed_[kind] == 0) continue;
        const InfoWall* wall = user->getWall(kind);
        if (user->getGoods(GOODS_GOLD) >= wall->getPrice(wall->getLevel()) && taps.levelUpWall(kind)) {
            --wallLevelsOwed_[kind];
        }
        settled = settled && wallLevelsOwed_[kind] == 0;
    }
    return settled;
}

void SensiblePlayer::levelUpWeapons(ScreenTaps& taps) {
    UserInfo* user = UserInfo::Instance();
    GameScene& scene = taps.scene();
    for (int round = 0; round < kMaxLevelUpsPerSecond; ++round) {
        InfoAmmo* best = nullptr;
        double bestGain = 0;
        for (AmmoNode* slot : scene.ammoNodes) {
            InfoAmmo* weapon = slot->getInfo();
            if (!weapon || weapon->getLevel() >= LevelUp::GetMaxLevel(*weapon)) continue;
            const double price = LevelUp::GetPrice(weapon->getGrade(), weapon->getLevel());
            if (price > user->getGoods(GOODS_GOLD) || price <= 0) continue;
            const FittedWeapon next(*weapon, weapon->getGrade(), weapon->getLevel() + 1,
                                    user->getSlotParts(slot->getSlot()));
            // Damage per second gained per gold: 30 more for 100 gold, 0.3, beats 50 more for 200
            // gold, 0.25. On a tie the earlier slot wins.
            const double gain = (next.dps() - slot->getDps()) / price;
            if (!best || gain > bestGain) {
                best = weapon;
                bestGain = gain;
            }
        }
        if (!best) break;
        if (!taps.levelUpWeapon(*best)) return;
    }
    // With every fitted weapon at its grade's cap the gold has nothing better to buy than the wall.
    const bool capped =
        std::none_of(scene.ammoNodes.begin(), scene.ammoNodes.end(), [](const AmmoNode* slot) {
            return slot->getInfo() && slot->getInfo()->getLevel() < LevelUp::GetMaxLevel(*slot->getInfo());
        });
    // One weapon below its cap, even if too dear for now, keeps the gold saved for it.
    if (capped) levelUpWallWhileAffordable(taps);
}

void SensiblePlayer::levelUpWallWhileAffordable(ScreenTaps& taps) {
    UserInfo* user = UserInfo::Instance();
    // Prices are compared afresh each round, with ties going to WALL_MAX_HP. The loop makes no
    // gold check of its own: it ends when levelUpWall refuses, without trying the dearer kind.
    for (int round = 0; round < kMaxLevelUpsPerSecond; ++round) {
        const InfoWall* hp = user->getWall(WALL_MAX_HP);
        const InfoWall* heal = user->getWall(WALL_HEAL);
        const E_Wall cheaper =
            hp->getPrice(hp->getLevel()) <= heal->getPrice(heal->getLevel()) ? WALL_MAX_HP : WALL_HEAL;
        if (!taps.levelUpWall(cheaper)) return;
    }
}

}  // namespace balancesim
