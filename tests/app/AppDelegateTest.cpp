// The application's launch and life-cycle call-ins: the design size, the saves, the frame loop and
// the server-time request on a real return from the background.
#include "app/AppDelegate.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "GameAppFixture.h"
#include "engine/view/WindowView.h"
#include "profile/UserInfo.h"
#include "support/LoopbackHttpServer.h"

TEST(AppDelegateDesignSize, NarrowScreensGetATallerDesignAndOthersKeepIt) {
    const struct {
        float width, height;
        float wantWidth, wantHeight;
    } cases[] = {
        {750, 1334, 750, 1334},  {1080, 1920, 750, 1334}, {1920, 1080, 750, 1334},
        {1080, 2160, 750, 2668}, {0, 0, 750, 1334},
    };
    for (const auto& c : cases) {
        const eng::Size design = AppDelegate::designSizeFor({c.width, c.height});
        EXPECT_FLOAT_EQ(design.width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(design.height, c.wantHeight) << c.width << "x" << c.height;
    }
}

namespace {

std::string sizeText(const eng::Size& size) {
    return std::to_string(std::lround(size.width)) + "x" + std::to_string(std::lround(size.height));
}

}  // namespace

TEST(AppDelegateDesignSize, TheDefaultWindowIsNeverNarrowerThanTheDesignOnAnyDisplay) {
    // Usable display areas: 1400 high (where a truncated width came out a hair too narrow), the common
    // heights, odd ones, and tall narrow displays where the width is the limit.
    const eng::Size displays[] = {{2560, 1400}, {1920, 1080}, {1366, 768},  {3840, 2160}, {1920, 1017},
                                  {1280, 999},  {1600, 1201}, {1024, 1337}, {600, 1920},  {701, 1500}};
    const eng::Size shape{AppDelegate::kDesignWidth, AppDelegate::kDesignHeight};
    for (const eng::Size& display : displays) {
        const eng::Size window = eng::WindowView::fitToScreen(display, shape);
        SCOPED_TRACE(sizeText(display) + " gives " + sizeText(window));
        EXPECT_EQ(window.width, std::floor(window.width));
        EXPECT_EQ(window.height, std::floor(window.height));
        EXPECT_TRUE(window.width == std::floor(display.width * 0.9f) ||
                    window.height == std::floor(display.height * 0.9f))
            << "as large as fits";
        EXPECT_LE(window.width, display.width * 0.9f);
        EXPECT_LE(window.height, display.height * 0.9f);
        // At least as wide as the design's shape, and less than a pixel wider.
        EXPECT_GE(window.width * shape.height, window.height * shape.width);
        EXPECT_LT((window.width - 1) * shape.height, window.height * shape.width);
        const eng::Size design = AppDelegate::designSizeFor(window);
        EXPECT_FLOAT_EQ(design.width, AppDelegate::kDesignWidth);
        EXPECT_FLOAT_EQ(design.height, AppDelegate::kDesignHeight) << "the launch keeps the design";
    }
}

class AppDelegateTest : public GameAppTest {
protected:
    void SetUp() override {
        GameAppTest::SetUp();
        launch(server_.baseUrl());
        // The launch request is awaited here, so each test starts from a known count of 1.
        waitForTimeRequests(1);
    }

    int timeRequests() const { return static_cast<int>(server_.requests().size()); }
    // Gives up quietly after five seconds; the caller's own check of the count then reports the
    // failure. It returns at once when the count is already reached, so it cannot show that no
    // further request comes.
    void waitForTimeRequests(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (timeRequests() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    static bool saved() {
        return eng::UserDefault::getInstance()->getStringForKey(UserInfo::kGoodsKey) != "";
    }
    // Removing the stored goods lets the next saved() prove a new write instead of finding an
    // older one.
    static void forgetSave() { eng::UserDefault::getInstance()->deleteValueForKey(UserInfo::kGoodsKey); }

    // Answers every request alike, whatever its path, which is why the tests can simply count
    // requests.
    LoopbackHttpServer server_{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, "5000", false};
    }};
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

    // The save made on resigning active would otherwise satisfy the check below.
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
    // Set only around the return and reset straight after, because the UserInfo object is shared
    // beyond this test.
    UserInfo::Instance()->setAdsView(true);
    app_->applicationWillEnterForeground();
    UserInfo::Instance()->setAdsView(false);
    EXPECT_FALSE(AppDelegate::wentToBackground());
    // An absent request cannot be waited for, so a stray one gets 100 ms to arrive before the
    // count must still be 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(timeRequests(), 2);
}
