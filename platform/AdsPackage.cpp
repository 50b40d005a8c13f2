/*
 * Moves each network through a cycle: a load counts down in update(), the network becomes loaded,
 * play() uses that video up, and closeVideo() starts the next load. The networks share one showing
 * state, so a single video runs at a time. Its end is reported through closeVideo(), reached
 * either when the countdown runs out or by skip(), which the presenter calls back through the
 * function play() hands it. init() has to come first, because it starts the first loads and hooks
 * update() to the scheduler.
 */
#include "platform/AdsPackage.h"

#include <vector>

#include "engine/app/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "platform/AdsVideoOverlay.h"

namespace platform {

AdsPackage& AdsPackage::instance() {
    static AdsPackage package;
    return package;
}

AdsPackage::AdsPackage() {
    reset();
}

void AdsPackage::init(AdsListener* listener) {
    listener_ = listener;
    if (!presenter_) {
        static AdsVideoOverlay overlay;
        presenter_ = &overlay;
    }
    for (auto& [name, network] : networks_) {
        // A repeated init() leaves a finished load or one under way alone; only idle networks
        // start counting.
        if (!network.loaded && network.loadIn < 0) network.loadIn = loadSeconds_;
    }
    if (!scheduled_) {
        eng::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false,
                                                                     [this](float dt) { update(dt); });
        scheduled_ = true;
    }
}

bool AdsPackage::play(const std::string& network, const std::string& placement) {
    auto it = networks_.find(network);
    if (showing_ || it == networks_.end() || !it->second.loaded) return false;
    // Both flags change before the call-in below, so a listener that calls play() again from it
    // gets false.
    it->second.loaded = false;
    showing_ = true;
    showingNetwork_ = network;
    showingPlacement_ = placement;
    remaining_ = videoSeconds_;
    if (presenter_) presenter_->showVideo(network, placement, videoSeconds_, [this] { skip(); });
    fireAdAction(network, placement, kAdsStarted);
    return true;
}

void AdsPackage::skip() {
    if (showing_) closeVideo(kAdsCancelled);
}

bool AdsPackage::isLoaded(const std::string& network) const {
    auto it = networks_.find(network);
    return it != networks_.end() && it->second.loaded;
}

void AdsPackage::update(float dt) {
    // Only the video and the loads running when the step begins advance: a video or a load that a
    // call-in starts during the step counts from the next one. Call-ins may start or skip videos, so
    // the state is settled before each one.
    std::vector<std::string> loading;
    for (const auto& [name, network] : networks_) {
        if (network.loadIn >= 0) loading.push_back(name);
    }
    if (showing_) {
        remaining_ -= dt;
        if (remaining_ > 0) {
            if (presenter_) presenter_->setRemaining(remaining_);
        } else {
            remaining_ = 0;
            // The reward goes out while the video still counts as showing, so the listener hears
            // it before the end action.
            if (showingNetwork_ == kAdMob) {
                const std::string network = showingNetwork_;
                const std::string placement = showingPlacement_;
                fireRewardAction(network, placement, 1, true);
            }
            // Asked again because the reward call-in may already have closed the video through
            // skip().
            if (showing_) closeVideo(kAdsEnded);
        }
    }
    for (const std::string& name : loading) {
        // Looked up by name each time, since an earlier call-in may have called reset(), which
        // rebuilds the map and leaves the networks idle.
        auto it = networks_.find(name);
        if (it == networks_.end() || it->second.loadIn < 0) continue;
        Network& network = it->second;
        network.loadIn -= dt;
        // With a load of 3 seconds and steps of 0.5, the sixth step reaches 0 and reports the
        // video.
        if (network.loadIn <= 0) {
            network.loadIn = -1.0f;
            network.loaded = true;
            const std::string placement = network.placement;
            fireAdAction(name, placement, kAdsLoaded);
        }
    }
}

void AdsPackage::closeVideo(int action) {
    // Copied because the call-in at the end may start another video, which overwrites the showing
    // names.
    const std::string network = showingNetwork_;
    const std::string placement = showingPlacement_;
    showing_ = false;
    remaining_ = 0;
    networks_[network].loadIn = loadSeconds_;
    if (presenter_) presenter_->hideVideo();
    fireAdAction(network, placement, action);
}

void AdsPackage::setTimings(float loadSeconds, float videoSeconds) {
    // Counters already running keep their old length. To affect the first loads, call this after
    // reset(), which restores the defaults, and before init().
    loadSeconds_ = loadSeconds;
    videoSeconds_ = videoSeconds;
}

void AdsPackage::reset() {
    // The constructor also comes through here to fill the networks; nothing is scheduled then, so
    // the director is not touched.
    if (scheduled_) eng::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    scheduled_ = false;
    // A video cut off here closes without any call-in. The presenter itself is kept for the next
    // init().
    if (showing_ && presenter_) presenter_->hideVideo();
    listener_ = nullptr;
    showing_ = false;
    showingNetwork_.clear();
    showingPlacement_.clear();
    remaining_ = 0;
    loadSeconds_ = kDefaultLoadSeconds;
    videoSeconds_ = kDefaultVideoSeconds;
    networks_.clear();
    // These placements go into the loaded reports; a video's own reports carry the placement
    // passed to play().
    networks_[kUnityAds].placement = "rewardedVideo";
    networks_[kAdMob].placement = "rewarded";
}

void AdsPackage::fireAdAction(const std::string& network, const std::string& placement, int action) {
    if (listener_) listener_->onAdAction(network, placement, action);
}

void AdsPackage::fireRewardAction(const std::string& network, const std::string& placement, int amount,
                                  bool success) {
    if (listener_) listener_->onRewardAction(network, placement, amount, success);
}

}  // namespace platform
