// Stand-in for the published ads package: initialisation, a listener and rewarded videos by network
// and placement. On the desktop it simulates the two networks, "UnityAds" and "AdMob": each reports
// a video loaded a few seconds after start and after each of its videos; a video shows for a
// countdown with a skip button. Call-ins run on the main thread.
#pragma once

#include <map>
#include <string>

#include "platform/AdsListener.h"
#include "platform/AdsVideoPresenter.h"

namespace platform {

class AdsPackage {
public:
    static constexpr const char* kUnityAds = "UnityAds";
    static constexpr const char* kAdMob = "AdMob";
    static constexpr float kDefaultLoadSeconds = 3.0f;
    static constexpr float kDefaultVideoSeconds = 5.0f;

    static AdsPackage& instance();

    // Starts both networks loading and drives the simulation from the director's scheduler.
    void init(AdsListener* listener);
    void setListener(AdsListener* listener) { listener_ = listener; }
    AdsListener* getListener() const { return listener_; }
    // Who draws the simulated video: init() picks the full-screen overlay over the running scene
    // unless one was set before; with none the video runs unseen.
    void setPresenter(AdsVideoPresenter* presenter) { presenter_ = presenter; }

    // Starts a rewarded video of a loaded network: reports action 6 at once, then, when the
    // countdown ends, a successful reward (AdMob only) and action 8; a skip reports 7 instead. False
    // (and no call-in) when the network is unknown or has no video loaded, or a video is showing.
    bool play(const std::string& network, const std::string& placement);
    // The skip button: closes the showing video before its countdown ends.
    void skip();
    bool isShowing() const { return showing_; }
    bool isLoaded(const std::string& network) const;
    float getRemaining() const { return remaining_; }

    // Advances the simulation's clock; the scheduler calls it every frame.
    void update(float dt);
    void setTimings(float loadSeconds, float videoSeconds);
    // Back to the state before init: nothing loaded, nothing showing, no listener, unscheduled.
    void reset();

    // Test hooks: deliver a call-in to the listener as the package would.
    void fireAdAction(const std::string& network, const std::string& placement, int action);
    void fireRewardAction(const std::string& network, const std::string& placement, int amount, bool success);

private:
    struct Network {
        std::string placement;
        bool loaded = false;
        // Seconds until the next video reports loaded; negative while none is loading.
        float loadIn = -1.0f;
    };

    AdsPackage();
    void closeVideo(int action);

    AdsListener* listener_ = nullptr;
    AdsVideoPresenter* presenter_ = nullptr;
    std::map<std::string, Network> networks_;
    bool scheduled_ = false;
    bool showing_ = false;
    std::string showingNetwork_;
    std::string showingPlacement_;
    float remaining_ = 0.0f;
    float loadSeconds_ = kDefaultLoadSeconds;
    float videoSeconds_ = kDefaultVideoSeconds;
};

}  // namespace platform
