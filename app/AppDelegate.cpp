#include "app/AppDelegate.h"

#include "battle/GameScene.h"
#include "engine/app/Director.h"
#include "engine/view/WindowView.h"
#include "platform/DesktopDeviceId.h"
#include "platform/DesktopHost.h"
#include "profile/UserInfo.h"
#include "screens/RewardedAdFlow.h"
#include "services/KvAds.h"
#include "services/SoundMgr.h"

namespace {
bool backgroundFlag = false;
}

AppDelegate::AppDelegate() {
    backgroundFlag = false;
}

AppDelegate::~AppDelegate() {
    SoundMgr::End();
}

bool AppDelegate::wentToBackground() {
    return backgroundFlag;
}

eng::Size AppDelegate::designSizeFor(const eng::Size& screen) {
    eng::Size design{kDesignWidth, kDesignHeight};
    if (screen.width <= 0 || screen.height <= 0) return design;
    const float ratio = screen.width / screen.height;
    if (kDesignWidth / kDesignHeight > ratio) design.height = kDesignHeight / ratio;
    return design;
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    // Without a host view the window is the screen, so it is opened before its size is read.
    if (!director->getView()) {
        eng::WindowView* window = eng::WindowView::createFitting(kViewName, {kDesignWidth, kDesignHeight});
        if (!window) return false;
        director->setView(window);
    }
    const eng::Size design = designSizeFor(director->getFrameSize());
    director->setDesignResolutionSize(design.width, design.height);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    // The host's cipher and device id come before anything is saved; the ads package after them.
    platform::DesktopHost::install();
    platform::DesktopDeviceId::install();
    KvAds::Init();

    GameScene* scene = GameScene::createScene();
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationWillResignActive() {
    UserInfo::Instance()->saveAllData();
}

void AppDelegate::applicationDidEnterBackground() {
    backgroundFlag = true;
    UserInfo::Instance()->saveAllData();
    eng::Director::getInstance()->stopAnimation();
    SoundMgr::Pause();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    SoundMgr::Resume();
    if (backgroundFlag) {
        backgroundFlag = false;
        if (!UserInfo::Instance()->getAdsView() && GameScene::Instance())
            GameScene::Instance()->returnFromBackground();
    }
    // Only after the check above: a video whose own screen sent the game away has closed by now, so
    // its loading popup goes and the "ad on screen" flag clears, without a second time request.
    RewardedAdFlow::OnEnterForeground();
}

void AppDelegate::applicationWillTerminate() {
    UserInfo::Instance()->saveAllData();
}
