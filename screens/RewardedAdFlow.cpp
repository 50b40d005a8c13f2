#include "screens/RewardedAdFlow.h"

#include "battle/GameScene.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/scene/Node.h"
#include "profile/UserInfo.h"
#include "screens/ScreenKit.h"
#include "services/KvAds.h"
#include "ui/PopupMgr.h"

namespace {

constexpr int kWatchTag = 0x5A0;
constexpr int kCloseTag = 0x5A1;
constexpr const char* kNotReady = "shop_ad_ready";
constexpr const char* kNoServerTime = "shop_ad_fail";
constexpr const char* kSkipped = "shop_ad_skipped";

}  // namespace

RewardedAdFlow* RewardedAdFlow::live_ = nullptr;

RewardedAdFlow::RewardedAdFlow(eng::Node* host, std::function<void()> redraw)
    : host_(host), redraw_(std::move(redraw)) {
    live_ = this;
}

RewardedAdFlow::~RewardedAdFlow() {
    // A newer flow may have put itself in live_ since, and it must stay reachable.
    if (live_ == this) live_ = nullptr;
    // The loading popup goes with its scene; the flag outlives both.
    if (phase_ == Phase::Watching) UserInfo::Instance()->setAdsView(false);
}

Outcome RewardedAdFlow::start(const AdPromise& promise, std::function<void()> grant) {
    // A watched video waiting for its reward must not be replaced by a new one.
    if (phase_ == Phase::Timing || !KvAds::Instance()->isLoaded()) return Outcome::refused(kNotReady);

    const int session = session_ + 1;
    UserInfo* user = UserInfo::Instance();
    const AdPromise earlier = user->adPromise;
    // Stored before the video shows: the package may show it from inside Play.
    keepPromise(promise);
    user->setAdsView(true);
    PopupMgr::Instance()->showLoadingPopup();
    const bool started = KvAds::Instance()->Play([session](bool earned) {
        if (live_) live_->onClosed(session, earned);
    });
    if (!started) {
        keepPromise(earlier);
        // An earlier video whose close is still awaited keeps its purchase: the package refuses a
        // second one while it shows.
        if (phase_ == Phase::Watching) {
            releaseScreen();
        } else {
            finish();
        }
        return Outcome::refused(kNotReady);
    }
    session_ = session;
    grant_ = std::move(grant);
    phase_ = Phase::Watching;
    host_->stopActionByTag(kCloseTag);
    // No close in time: the screen is given back, but the video stays open for a close that still
    // comes (its reward is then paid as usual).
    watch(kCloseTimeout, [this] {
        if (phase_ != Phase::Watching) return;
        releaseScreen();
        ScreenKit::ShowToast(kNotReady);
        if (redraw_) redraw_();
    });
    return Outcome::done();
}

void RewardedAdFlow::OnEnterForeground() {
    if (live_ && live_->phase_ == Phase::Watching) live_->releaseScreen();
}

void RewardedAdFlow::onClosed(int session, bool earned) {
    if (session != session_ || phase_ != Phase::Watching) return;
    // The close has been heard, so its timeout is no longer needed. Stopping the other tag as well
    // means a repeated report restarts the delay instead of handling the close twice.
    host_->stopActionByTag(kWatchTag);
    host_->stopActionByTag(kCloseTag);
    eng::Action* later = eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                               eng::CallFunc::create([this, session, earned] {
                                                   if (session == session_ && phase_ == Phase::Watching)
                                                       afterClose(earned);
                                               }));
    later->setTag(kCloseTag);
    host_->runAction(later);
}

void RewardedAdFlow::afterClose(bool earned) {
    UserInfo::Instance()->setAdsView(false);
    GameScene* scene = GameScene::Instance();
    if (!earned || !scene) {
        keepPromise(AdPromise());
        finish();
        // A video closed before its end pays nothing: the player is told why.
        if (!earned) ScreenKit::ShowToast(kSkipped);
        if (redraw_) redraw_();
        return;
    }
    phase_ = Phase::Timing;
    PopupMgr::Instance()->showLoadingPopup();
    const int session = session_;
    watch(kTimeTimeout, [this, session] { onServerTime(session, false); });
    scene->sendServerTime([session](bool ok) {
        if (live_) live_->onServerTime(session, ok);
    });
}

void RewardedAdFlow::onServerTime(int session, bool ok) {
    if (session != session_ || phase_ != Phase::Timing) return;
    std::function<void()> grant = std::move(grant_);
    finish();
    // Cool-downs are set from the server time, so without a fresh one the video earns nothing.
    if (ok && grant) {
        grant();
    } else {
        keepPromise(AdPromise());
        if (!ok) ScreenKit::ShowToast(kNoServerTime);
    }
    if (redraw_) redraw_();
}

void RewardedAdFlow::releaseScreen() {
    UserInfo::Instance()->setAdsView(false);
    PopupMgr::Instance()->hideLoadingPopup();
}

void RewardedAdFlow::finish() {
    host_->stopActionByTag(kWatchTag);
    phase_ = Phase::Idle;
    grant_ = nullptr;
    releaseScreen();
}

void RewardedAdFlow::keepPromise(const AdPromise& promise) {
    UserInfo* user = UserInfo::Instance();
    if (user->adPromise == promise) return;
    user->adPromise = promise;
    user->saveData(SAVE_PROGRESS);
    user->flushSaves();
}

// Only one timeout exists at a time: the shared tag makes the Timing phase's timer replace any
// left over from Watching.
void RewardedAdFlow::watch(float seconds, std::function<void()> onTimeout) {
    host_->stopActionByTag(kWatchTag);
    eng::Action* timer =
        eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(onTimeout)));
    timer->setTag(kWatchTag);
    host_->runAction(timer);
}
