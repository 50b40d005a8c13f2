// Shared set-up of the toolkit tests: a running scene on a fresh director at the game's design size,
// the built application files as resource root with the sprite sheet loaded, and touch helpers.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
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

}  // namespace uitest
