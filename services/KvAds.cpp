#include "services/KvAds.h"

#include <utility>

#include "engine/base/Random.h"
#include "platform/AdsPackage.h"

namespace {

// The network of a package name; false for a name the game does not use.
bool networkType(const std::string& network, KvAds::Type& type) {
    // The type is written only on a match, so callers must test the result before they use it.
    if (network == KvAds::GetNetworkName(KvAds::UnityAds)) {
        type = KvAds::UnityAds;
        return true;
    }
    if (network == KvAds::GetNetworkName(KvAds::AdMob)) {
        type = KvAds::AdMob;
        return true;
    }
    return false;
}

}  // namespace

KvAds* KvAds::Instance() {
    static KvAds* instance = new KvAds();
    return instance;
}

void KvAds::Init() {
    platform::AdsPackage::instance().init(Instance());
}

const char* KvAds::GetNetworkName(Type type) {
    return type == AdMob ? platform::AdsPackage::kAdMob : platform::AdsPackage::kUnityAds;
}

const char* KvAds::GetPlacementName(Type type) {
    return type == AdMob ? "rewarded" : "rewardedVideo";
}

bool KvAds::isLoaded() const {
    return isLoaded(UnityAds) || isLoaded(AdMob);
}

bool KvAds::isLoaded(Type type) const {
    // A lookup with find, since a network that has not reported yet has no entry and counts as not
    // ready.
    const auto it = loaded_.find(type);
    return it != loaded_.end() && it->second;
}

void KvAds::setLoaded(Type type, bool loaded) {
    loaded_[type] = loaded;
}

bool KvAds::Play(std::function<void(bool)> callback) {
    if (!isLoaded()) return false;
    Type type;
    // The draw only sets a preference: on 1 AdMob goes first, on 2 UnityAds. If just UnityAds is
    // ready, a 1 still ends at UnityAds, and the check above guarantees that the fallback is
    // ready.
    if (eng::Random::rangeInt(1, 2) == 1) {
        type = isLoaded(AdMob) ? AdMob : UnityAds;
    } else {
        type = isLoaded(UnityAds) ? UnityAds : AdMob;
    }
    return Play(type, std::move(callback));
}

bool KvAds::Play(Type type, std::function<void(bool)> callback) {
    // Set before the call: the package reports the start from inside it.
    const bool earlierReward = std::exchange(reward_, false);
    std::function<void(bool)> earlierCallback = std::exchange(callback_, std::move(callback));
    if (platform::AdsPackage::instance().play(GetNetworkName(type), GetPlacementName(type))) return true;
    // Refused, for one because a video still shows: its close and reward stay its own.
    reward_ = earlierReward;
    callback_ = std::move(earlierCallback);
    return false;
}

void KvAds::onAdAction(const std::string& network, const std::string& placement, int action) {
    Type type;
    switch (action) {
        case platform::kAdsLoaded:
            if (networkType(network, type)) setLoaded(type, true);
            break;
        case platform::kAdsStarted:
            // A started video is used up: the network stays not ready until it reports another one
            // loaded.
            if (networkType(network, type)) setLoaded(type, false);
            // A UnityAds video counts as earned once it starts.
            if (network == GetNetworkName(UnityAds)) reward_ = true;
            break;
        case platform::kAdsCancelled:
        case platform::kAdsEnded:
            if (callback_) {
                // Dropped before the call, so that a close reported from inside it finds none.
                auto callback = std::move(callback_);
                callback_ = nullptr;
                callback(reward_);
            }
            break;
        default:
            break;
    }
}

void KvAds::onRewardAction(const std::string& network, const std::string& placement, int amount,
                           bool success) {
    reward_ = success;
}
