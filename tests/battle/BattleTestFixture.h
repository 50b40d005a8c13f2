// Test fixture for the battle: a stored-settings database of its own, the shipped tables and
// application files, a fixed random seed, the desktop cipher, a server address where nothing listens
// (tests that want a server start their own), and a game scene running on a bare headless director.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "profile/UserInfo.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFolder.h"
#include "ui/PopupMgr.h"
#include "ui/SceneShutdown.h"

class BattleTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        dir_ = MakeTestFolder("brickmoor-battle");
        eng::UserDefault::setDatabasePath((dir_ / "settings.sqlite").string());
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        platform::DesktopHost::install();
        eng::Random::seed(12345);
        ServerLink::setBaseUrl(LoopbackHttpServer::refusedUrl());
        prepareEngine();
    }

    // Short HTTP timeouts and a screen `width` x 1334 on a fresh director (the design is 750 x 1334, so
    // the visible width is `width`).
    static void prepareEngine(float width = 750) {
        eng::HttpClient::getInstance()->setTimeouts(1.0, 2.0);
        eng::Director* director = eng::Director::getInstance();
        director->setFrameSize({width, 1334});
        director->setDesignResolutionSize(750, 1334);
    }

    void TearDown() override {
        ShutDownGameScene();
        UserInfo::setMissionNotice(nullptr);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }

    // Builds the scene and runs it; the first frame has not run yet.
    GameScene* startScene() {
        GameScene* scene = GameScene::createScene();
        EXPECT_NE(scene, nullptr);
        eng::Director::getInstance()->runWithScene(scene);
        return scene;
    }

    static void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i)
            eng::Director::getInstance()->mainLoop(dt);
    }
    static void advance(float seconds, float dt = kFrame) {
        frames(static_cast<int>(seconds / dt + 0.5f), dt);
    }

    // Runs frames of no time (tasks run, timers stand still) until the condition holds or 5 s pass.
    static bool pumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng::Director::getInstance()->mainLoop(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static UserInfo* user() { return UserInfo::Instance(); }

    std::filesystem::path dir_;
};
