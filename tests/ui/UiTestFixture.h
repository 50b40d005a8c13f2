// Shared set-up of the toolkit tests: a running scene on a fresh director at the game's design size,
// the built application files as resource root with the sprite sheet loaded, and touch helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "platform/DesktopHost.h"
#include "profile/UserInfo.h"
#include "support/TestFolder.h"
#include "widgets/WidgetTestFixture.h"

namespace uitest {

using eng::TouchPhase;
using eng::Vec2;

class UiTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        eng::Director::getInstance()->setDesignResolutionSize(750, 1334);
        widgettest::WidgetTest::SetUp();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/ui.plist"));
    }
    void TearDown() override {
        // Click sounds may still be playing: their ends are posted to the director's task queue, so the
        // audio stops before the director goes, as at the program's exit.
        eng::AudioEngine::end();
        widgettest::WidgetTest::TearDown();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
    }
    // A press and release at one point, a frame apart.
    void tap(Vec2 at) {
        touch(TouchPhase::Began, at);
        frames(1);
        touch(TouchPhase::Ended, at);
        frames(1);
    }
};

// With the shipped tables and strings loaded and a fresh player's profile in a settings file of its own.
class ProfileUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dir_ = MakeTestFolder("brickmoor-ui");
        eng::UserDefault::setDatabasePath((dir_ / "settings.sqlite").string());
        platform::DesktopHost::install();
        ASSERT_TRUE(GameMgr::LoadData()) << GameMgr::GetParseErrorDesc();
        Language::LoadData();
        user()->loadData();
        user()->setSelectSlot(0);
    }
    void TearDown() override {
        UiTest::TearDown();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }
    static UserInfo* user() { return UserInfo::Instance(); }

    std::filesystem::path dir_;
};

}  // namespace uitest
