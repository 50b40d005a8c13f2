// Test fixture for the game application: a stored-settings database of its own, the shipped
// application files, a seeded random engine, and the application delegate launched on a headless view
// against a server base URL the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/view/HeadlessView.h"
#include "support/TestFolder.h"
#include "ui/PopupMgr.h"
#include "ui/SceneShutdown.h"

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTestFolder("brickmoor-app");
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
    }
    void TearDown() override {
        stop();
        std::filesystem::remove_all(dir_);
    }

    // Launches the game on a fresh database named `run` (so one test may launch several times).
    void launch(const std::string& serverUrl, const std::string& run = "run") {
        std::filesystem::create_directories(dir_ / run);
        eng::UserDefault::setDatabasePath((dir_ / run / "settings.sqlite").string());
        eng::Random::seed(4242);
        ServerLink::setBaseUrl(serverUrl);
        view_ = eng::HeadlessView::create(540, 960);
        eng::Director::getInstance()->setView(view_);
        app_ = std::make_unique<AppDelegate>();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        ASSERT_NE(GameScene::Instance(), nullptr);
    }
    // Ends the game as the program does: workers first, then the popups' hold on the scene, then the
    // director.
    void stop() {
        app_.reset();
        ShutDownGameScene();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        view_ = nullptr;
    }

    std::filesystem::path dir_;
    eng::HeadlessView* view_ = nullptr;
    std::unique_ptr<AppDelegate> app_;
};
