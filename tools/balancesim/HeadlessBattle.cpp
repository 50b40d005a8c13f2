#include "tools/balancesim/HeadlessBattle.h"

#include <cstdlib>

#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "catalogue/GameMgr.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "services/SoundMgr.h"
#include "ui/SceneShutdown.h"

namespace balancesim {

namespace {

// The view only gives the scene its visible size; it is detached before the first frame.
constexpr int kViewWidth = 540;
constexpr int kViewHeight = 960;
// Nothing listens there: the scene's own requests fail at once and change nothing.
constexpr const char* kNoServer = "http://127.0.0.1:1";

}  // namespace

HeadlessBattle::HeadlessBattle(const std::string& resourceRoot, unsigned int seed) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::FileUtils::getInstance()->setResourceRoot(resourceRoot);
    // A fresh player every run, and saves that cost no disk writes.
    eng::UserDefault::setDatabasePath(":memory:");
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setFloatForKey(SoundMgr::kEffectKey, 0.0f);
    settings->setFloatForKey(SoundMgr::kBgmKey, 0.0f);
    platform::DesktopHost::install();
    eng::Random::seed(seed);
    ServerLink::setBaseUrl(kNoServer);

    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(750, 1334);
    view_.reset(eng::HeadlessView::create(kViewWidth, kViewHeight));
    director->setView(view_.get());
    scene_.reset(GameScene::createScene());
    if (!scene_.get()) {
        error_ = "the game scene could not be built";
        return;
    }
    director->runWithScene(scene_.get());
    director->setView(nullptr);
    if (!GameMgr::IsLoad()) {
        error_ =
            "a table failed to load: " + GameMgr::GetParseErrorTitle() + ": " + GameMgr::GetParseErrorDesc();
        return;
    }
    // The clock answer that lets the shop's free offers run.
    eng::HttpResponse answer;
    answer.setSucceed(true);
    answer.setResponseCode(200);
    answer.setResponseData(std::to_string(kServerEpoch));
    scene_->recvServerTime(answer);
}

HeadlessBattle::~HeadlessBattle() {
    scene_.reset();
    ShutDownGameScene();
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setDatabasePath("");
}

void HeadlessBattle::stepSecond() {
    eng::Director* director = eng::Director::getInstance();
    for (int frame = 0; frame < kFramesPerSecond; ++frame)
        director->mainLoop(kFrameTime);
}

}  // namespace balancesim
