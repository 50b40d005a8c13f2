// The shop's rules for one offer: which offers are listed, what an offer costs and which ad slot's
// cool-down it starts, whether it may be taken now, and the purchase that pays for it and grants its
// reward. The popup decides how the player gets there (a video, a confirmation or a plain tap).
#pragma once

#include <optional>
#include <vector>

#include "catalogue/InfoShop.h"
#include "profile/AdPromise.h"
#include "screens/Outcome.h"

class ShopPurchase {
public:
    static constexpr int kFirstListedIndex = 1;
    static constexpr int kLastListedIndex = 1000;
    // Price index of a free offer that is taken by confirming a dialog instead of watching a video.
    static constexpr int kConfirmPriceIndex = 1;

    // What a completed purchase granted, for the reward popup.
    struct Reward {
        int kind = 0;  // E_Resources
        int index = 0;
        int count = 0;
    };
    struct Result {
        Outcome outcome;
        Reward reward;
    };

    // The offers whose index is 1 to 1000, in table order.
    static std::vector<InfoShop*> ListedOffers();

    static bool IsFree(const InfoShop& offer) { return offer.getPriceType() == 0; }
    static bool IsConfirmOffer(const InfoShop& offer) {
        return IsFree(offer) && offer.getPriceIndex() == kConfirmPriceIndex;
    }
    static bool IsAdOffer(const InfoShop& offer) { return IsFree(offer) && !IsConfirmOffer(offer); }

    // The ad slot (1 to 4) whose cool-down a free offer of this index starts and is refused during, or 0
    // for none. The shop row shows a video offer's wait by another rule, its index clamped into 1..4
    // (CellList); the two agree for offers 1 to 4, where the shipped table keeps all its free offers.
    static int CoolDownSlot(int offerIndex);
    // The cool-down in seconds of that slot; 0 for none.
    static unsigned int CoolDownSeconds(int offerIndex);

    // Whether the offer may be taken now, before anything changes: free offers need the server time
    // ("shop_ad_internet") and a finished cool-down ("shop_cool_down"); goods-priced offers need the
    // price in hand ("pool_gold", "pool_ruby", "pool_coin").
    static Outcome Check(const InfoShop& offer);
    // Checks again, then pays, grants the reward, starts a free offer's cool-down from the server time
    // and counts it for the free-offer mission, recomputes the cool-downs and saves. A refusal
    // changes nothing.
    static Result Complete(const InfoShop& offer);
    // Completes a video offer whose video was watched. Its cool-down was judged when the video
    // started, and a refreshed server time that lags the local count must not take the reward back,
    // so only the server time is needed; the cool-down restarts from it. The caller completes each
    // watched video once. The video's promise is cleared in the save that pays it (or, refused, in a
    // save of its own).
    static Result CompleteWatched(const InfoShop& offer);

    // What a video offer's video promises while it plays: the offer, its reward and the server time.
    static AdPromise Promise(const InfoShop& offer);
    // Pays the profile's promise of a video whose close never came (the program ended while it
    // showed): its reward, its cool-down counted from when the video started and its mission count,
    // the promise cleared in the same save. None when nothing is promised.
    static std::optional<Reward> PayPromise();

private:
    // The purchase itself, unchecked: payment, reward, cool-down, mission count, save.
    static Reward Grant(const InfoShop& offer);
    // The goods, or one drawn weapon or part, of a reward.
    static Reward GrantReward(int type, int index, int count);
    // A free offer's cool-down, counted from `serverTime`, and its mission count.
    static void StartCoolDown(int offerIndex, unsigned int serverTime);
    // The cool-downs and the HUD follow, and both documents are saved in one transaction.
    static void Settle();
};
