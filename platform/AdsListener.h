// The ads package's call-ins to the game: ad actions (codes in AdsAction) and reward reports.
#pragma once

#include <string>

namespace platform {

// The package's action codes as onAdAction reports them.
enum AdsAction : int {
    kAdsLoaded = 0,
    kAdsLoadFailed = 1,
    kAdsClicked = 2,
    kAdsRewardStarted = 3,
    kAdsRewardEnded = 4,
    kAdsRewardCancelled = 5,
    kAdsStarted = 6,
    kAdsCancelled = 7,
    kAdsEnded = 8,
};

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdAction(const std::string& network, const std::string& placement, int action) {}
    virtual void onRewardAction(const std::string& network, const std::string& placement, int amount,
                                bool success) {}
};

}  // namespace platform
