// The application's launch and life-cycle call-ins: the design size, the saves, the frame loop and
// the server-time request on a real return from the background.
#include "app/AppDelegate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "engine/app/Director.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "engine/view/HeadlessView.h"
#include "profile/UserInfo.h"
#include "support/LoopbackHttpServer.h"
#include "ui/PopupMgr.h"

TEST(AppDelegateDesignSize, NarrowScreensGetATallerDesignAndOthersKeepIt) {
    const struct {
        float width, height;
        float wantWidth, wantHeight;
    } cases[] = {
        {750, 1334, 750, 1334},
        {1080, 1920, 750, 1334},
        {1920, 1080, 750, 1334},
        {1080, 2160, 750, 2668},
        {0, 0, 750, 1334},
    };
    for (const auto& c : cases) {
        const eng::Size design = AppDelegate::designSizeFor({c.width, c.height});
        EXPECT_FLOAT_EQ(design.width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(design.height, c.wantHeight) << c.width << "x" << c.height;
    }
}

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("brickmoor-app-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        eng::UserDefault::setDatabasePath((dir_ / "settings.sqlite").string());
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        ServerLink::setBaseUrl(server_.baseUrl());
        eng::Director::getInstance()->setView(eng::HeadlessView::create(540, 960));
        app_ = std::make_unique<AppDelegate>();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        ASSERT_NE(GameScene::Instance(), nullptr);
        waitForTimeRequests(1);
    }
    void TearDown() override {
        app_.reset();
        eng::AudioEngine::end();
        eng::HttpClient::destroyInstance();
        PopupMgr::destroyInstance();
        eng::Director::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }

    int timeRequests() const { return static_cast<int>(server_.requests().size()); }
    void waitForTimeRequests(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (timeRequests() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    static bool saved() { return eng::UserDefault::getInstance()->getStringForKey(UserInfo::kGoodsKey) != ""; }
    static void forgetSave() { eng::UserDefault::getInstance()->deleteValueForKey(UserInfo::kGoodsKey); }

    LoopbackHttpServer server_{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, "5000", false};
    }};
    std::filesystem::path dir_;
    std::unique_ptr<AppDelegate> app_;
};

TEST_F(AppDelegateTest, LaunchSetsTheDesignAndFrameRateAndRunsTheGameScene) {
    eng::Director* director = eng::Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), GameScene::Instance());
    EXPECT_FLOAT_EQ(director->getDesignResolutionSize().height, 1334);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(timeRequests(), 1);
}

TEST_F(AppDelegateTest, LifeCycleSavesPausesAndAsksForTheTimeOnlyOnARealReturn) {
    eng::Director* director = eng::Director::getInstance();

    // Resigning active alone saves but stops nothing.
    forgetSave();
    app_->applicationWillResignActive();
    EXPECT_TRUE(saved());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(AppDelegate::wentToBackground());

    // A resume without a trip to the background asks for nothing.
    app_->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());

    forgetSave();
    app_->applicationDidEnterBackground();
    EXPECT_TRUE(saved());
    EXPECT_TRUE(AppDelegate::wentToBackground());
    EXPECT_FALSE(director->isAnimating());

    app_->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(AppDelegate::wentToBackground());
    waitForTimeRequests(2);
    EXPECT_EQ(timeRequests(), 2);

    // Coming back from a rewarded ad's own screen clears the flag but asks for nothing.
    app_->applicationDidEnterBackground();
    UserInfo::Instance()->setAdsView(true);
    app_->applicationWillEnterForeground();
    UserInfo::Instance()->setAdsView(false);
    EXPECT_FALSE(AppDelegate::wentToBackground());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(timeRequests(), 2);
}
