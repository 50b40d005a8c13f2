// One rewarded video bought in the shop, from the tap to the reward: the loading popup and the
// profile's "ad on screen" flag while the video plays, the server-time refresh after a watched video,
// and the grant, made at most once and only on a fresh server time.
//
// The screen is never left blocked: the loading popup goes and the flag clears when the package does
// not start a video, when no close arrives within kCloseTimeout seconds of play, and on return to the
// foreground (the video's own screen has closed by then); a close that still comes later is honoured.
// A time answer that never comes ends the purchase after kTimeTimeout seconds, granting nothing.
// Timeouts run on the host node's actions, so they follow the game's frames.
//
// The reward is promised in the profile, and saved, before the video shows: a program that ends
// before the close is handled pays it at the next start. A video that pays nothing forfeits the
// promise in a save; one that pays leaves clearing it to the grant's own save.
#pragma once

#include <functional>

#include "profile/AdPromise.h"
#include "screens/Outcome.h"

namespace eng {
class Node;
}

class RewardedAdFlow {
public:
    enum class Phase {
        Idle,
        Watching,  // the video is playing or its close has not been heard
        Timing,    // a watched video waits for the refreshed server time
    };
    // The pause between the video's close and its handling, as the package asks.
    static constexpr float kCloseDelay = 0.1f;
    static constexpr float kCloseTimeout = 120.0f;
    // Longer than the HTTP client's own bound, so a slow answer still ends as a failed one.
    static constexpr float kTimeTimeout = 45.0f;

    // host runs the flow's timed steps; redraw runs after every end of a purchase.
    RewardedAdFlow(eng::Node* host, std::function<void()> redraw);
    ~RewardedAdFlow();
    RewardedAdFlow(const RewardedAdFlow&) = delete;
    RewardedAdFlow& operator=(const RewardedAdFlow&) = delete;

    // Plays a video; grant runs once when it was watched to the end and the server time came back,
    // and must clear the profile's promise in the save that pays. The close may come long after the
    // screen was given back, so grant carries what was bought. redraw follows every end of a
    // purchase, after the grant.
    // Refused with "shop_ad_ready" when no video is ready, the package starts none, or a watched
    // video still waits for its reward; a video still awaited keeps its own grant and promise.
    Outcome start(const AdPromise& promise, std::function<void()> grant);
    Phase getPhase() const { return phase_; }

    // The application is back in the foreground.
    static void OnEnterForeground();

private:
    void onClosed(int session, bool earned);
    void afterClose(bool earned);
    void onServerTime(int session, bool ok);
    // Drops the loading popup and the "ad on screen" flag; the purchase itself goes on.
    void releaseScreen();
    // Back to idle with the screen released; nothing is granted.
    void finish();
    // Puts the promise in the profile and saves it at once.
    static void keepPromise(const AdPromise& promise);
    void watch(float seconds, std::function<void()> onTimeout);

    // The live flow, so that answers arriving after it is gone find nothing.
    static RewardedAdFlow* live_;

    eng::Node* host_;
    std::function<void()> redraw_;
    std::function<void()> grant_;
    Phase phase_ = Phase::Idle;
    int session_ = 0;
};
