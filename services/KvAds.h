// Rewarded videos from the ads package's two networks: which one has a video ready, playing one, and
// telling the caller once, when the video closes, whether the reward was earned.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/AdsListener.h"

class KvAds : public platform::AdsListener {
public:
    enum Type : int {
        UnityAds = 0,
        AdMob = 1,
    };

    // The one object, created on first use and never destroyed.
    static KvAds* Instance();
    // Starts the ads package with this object as its listener.
    static void Init();

    bool isLoaded() const;
    bool isLoaded(Type type) const;
    void setLoaded(Type type, bool loaded);
    // Plays from a ready network picked at random; with none ready nothing happens and the callback
    // is never called. False when no video was started: none ready, or the package refused to play.
    bool Play(std::function<void(bool)> callback);
    // Plays from that network; the callback replaces any pending one. False when the package refused
    // to play, so no close will come for this callback; a pending one stays pending.
    bool Play(Type type, std::function<void(bool)> callback);

    void onAdAction(const std::string& network, const std::string& placement, int action) override;
    void onRewardAction(const std::string& network, const std::string& placement, int amount,
                        bool success) override;

    static const char* GetNetworkName(Type type);
    static const char* GetPlacementName(Type type);

    KvAds(const KvAds&) = delete;
    KvAds& operator=(const KvAds&) = delete;

private:
    KvAds() = default;
    ~KvAds() override = default;

    std::function<void(bool)> callback_;
    std::map<Type, bool> loaded_;
    bool reward_ = false;
};
