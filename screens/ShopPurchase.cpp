/*
 * Decides whether an offer may be taken, then carries the purchase out on the profile. Complete
 * goes through Check and Grant, CompleteWatched goes to Grant with a lighter test, and PayPromise
 * works from the promise stored in the profile instead of an offer. All three pay through
 * GrantReward and end in Settle, which saves, so every profile change has to be made before it.
 */
#include "screens/ShopPurchase.h"

#include <cmath>

#include "battle/GameScene.h"
#include "catalogue/GameMgr.h"
#include "catalogue/GameTypes.h"
#include "profile/UserInfo.h"

namespace {

// In seconds: 1800 is 30 minutes and 21600 is 6 hours.
constexpr unsigned int kShortCoolDown = 1800;
constexpr unsigned int kLongCoolDown = 21600;
// Shop weapons and parts are drawn as the single ruby draw.
constexpr int kSingleRubyDraw = 3;
constexpr int kRewardLevel = 1;
constexpr int kRewardGrade = 1;
constexpr const char* kNoServerTime = "shop_ad_internet";

// One drawn kind of weapon or part, added at level 1 and grade 1.
int grantItem(ItemType type) {
    // Only the first drawn kind is used; an empty draw falls back to kind 1, so a reward is still
    // added.
    const std::vector<int> kinds = GameMgr::GetGachaIndex(type, kSingleRubyDraw);
    const int kind = kinds.empty() ? 1 : kinds.front();
    UserInfo* user = UserInfo::Instance();
    // Sorted at once: the grade-up alarms and the lists read the sorted order.
    if (type == ITEM_AMMO) {
        user->addAmmo(kind, kRewardLevel, kRewardGrade);
        user->sortAmmo();
    } else {
        user->addPart(kind, kRewardLevel, kRewardGrade);
        user->sortPart();
    }
    return kind;
}

}  // namespace

std::vector<InfoShop*> ShopPurchase::ListedOffers() {
    std::vector<InfoShop*> offers;
    for (InfoShop* offer : GameMgr::GetShopInfo())
        if (offer->getIndex() >= kFirstListedIndex && offer->getIndex() <= kLastListedIndex)
            offers.push_back(offer);
    return offers;
}

// The result indexes adRemain and adTimer directly, so an offer index outside the timer range must
// become 0, which callers treat as having no slot.
int ShopPurchase::CoolDownSlot(int offerIndex) {
    return offerIndex >= 1 && offerIndex <= UserInfo::kTimerCount ? offerIndex : 0;
}

unsigned int ShopPurchase::CoolDownSeconds(int offerIndex) {
    switch (CoolDownSlot(offerIndex)) {
        case 1:
        case 2:
            return kShortCoolDown;
        case 3:
        case 4:
            return kLongCoolDown;
        default:
            return 0;
    }
}

Outcome ShopPurchase::Check(const InfoShop& offer) {
    const UserInfo* user = UserInfo::Instance();
    if (IsFree(offer)) {
        // Cool-downs are measured in server time: without it nothing free can be judged or started.
        if (!user->getServerTimeRecv()) return Outcome::refused(kNoServerTime);
        const int slot = CoolDownSlot(offer.getIndex());
        // Slot 0 is never looked up, so a free offer without a slot is not refused for waiting. A
        // remaining value of 0 lets the offer through, 1 or more refuses it.
        if (slot != 0 && user->adRemain[slot] >= 1) return Outcome::refused("shop_cool_down");
        return Outcome::done();
    }
    // Fractions do not count: 99.9 held is taken as 99, so a price of 100 is refused.
    if (offer.getPriceType() == 1) {
        // Whole goods compared as doubles: a balance beyond the int range must not wrap.
        if (std::trunc(user->getGoods(offer.getPriceIndex())) < static_cast<double>(offer.getPriceCount()))
            return Outcome::shortOf(offer.getPriceIndex());
    }
    return Outcome::done();
}

ShopPurchase::Result ShopPurchase::Complete(const InfoShop& offer) {
    const Outcome allowed = Check(offer);
    // Grant subtracts the price without testing the balance, so a refusal has to return before it.
    if (!allowed.isDone()) return {allowed, {}};
    return {Outcome::done(), Grant(offer)};
}

ShopPurchase::Result ShopPurchase::CompleteWatched(const InfoShop& offer) {
    UserInfo* user = UserInfo::Instance();
    // Cleared before either branch, because both of them save: a promise left in the profile would
    // be paid again by PayPromise.
    user->adPromise = AdPromise();
    if (!user->getServerTimeRecv()) {
        user->saveAllData();
        return {Outcome::refused(kNoServerTime), {}};
    }
    return {Outcome::done(), Grant(offer)};
}

AdPromise ShopPurchase::Promise(const InfoShop& offer) {
    // The reward is copied by value, so PayPromise can pay it without finding the offer again.
    return {offer.getIndex(), offer.getRewardType(), offer.getRewardIndex(), offer.getRewardCount(),
            UserInfo::Instance()->getServerTime()};
}

std::optional<ShopPurchase::Reward> ShopPurchase::PayPromise() {
    UserInfo* user = UserInfo::Instance();
    // A copy, since the profile's own promise is reset before the reward is paid from it.
    const AdPromise promise = user->adPromise;
    if (!promise.pending()) return std::nullopt;
    user->adPromise = AdPromise();
    const Reward reward = GrantReward(promise.rewardType, promise.rewardIndex, promise.rewardCount);
    // Counted from the stored time, not the present one: offer 1 promised at 10000 is free again
    // at 11800, even when it is paid at 15000.
    StartCoolDown(promise.offer, promise.serverTime);
    Settle();
    return reward;
}

ShopPurchase::Reward ShopPurchase::Grant(const InfoShop& offer) {
    UserInfo* user = UserInfo::Instance();
    if (offer.getPriceType() == 1) user->subGoods(offer.getPriceIndex(), offer.getPriceCount());
    const Reward reward = GrantReward(offer.getRewardType(), offer.getRewardIndex(), offer.getRewardCount());
    if (IsFree(offer)) StartCoolDown(offer.getIndex(), user->getServerTime());
    Settle();
    return reward;
}

// Goods use the index and count as given. A weapon or part ignores both: one is drawn, and the
// returned reward names the drawn kind with count 1, so the caller can show what was received.
// Without a scene the item is still granted and only the redraw is skipped.
ShopPurchase::Reward ShopPurchase::GrantReward(int type, int index, int count) {
    GameScene* scene = GameScene::Instance();
    switch (type) {
        case RESOURCES_GOODS:
            UserInfo::Instance()->addGoods(index, count);
            return {type, index, count};
        case RESOURCES_AMMO: {
            const Reward reward{RESOURCES_AMMO, grantItem(ITEM_AMMO), 1};
            if (scene) scene->drawOwnedItems(ITEM_AMMO);
            return reward;
        }
        case RESOURCES_PART: {
            const Reward reward{RESOURCES_PART, grantItem(ITEM_PART), 1};
            if (scene) scene->drawOwnedItems(ITEM_PART);
            return reward;
        }
        default:
            return {type, index, count};
    }
}

void ShopPurchase::StartCoolDown(int offerIndex, unsigned int serverTime) {
    UserInfo* user = UserInfo::Instance();
    // Stores the end time, not the duration. An offer without a slot sets no timer but still
    // counts for the mission.
    if (const int slot = CoolDownSlot(offerIndex))
        user->adTimer[slot] = serverTime + CoolDownSeconds(offerIndex);
    user->addMissionCount(MISSION_FREE_SHOP, 1);
}

// Runs last in each purchase: the timers and goods it shows and saves must already be final. The
// save does not depend on a scene being there.
void ShopPurchase::Settle() {
    UserInfo* user = UserInfo::Instance();
    if (GameScene* scene = GameScene::Instance()) {
        scene->settingAdsTime(user->getServerTime());
        scene->drawGoods();
    }
    user->saveAllData();
}
