// Shared set-up of the render tests: a small headless view on a fresh director, and textures made in code.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/view/HeadlessView.h"

namespace rendertest {

// A texture whose pixel (x, y) (origin top-left) is colour(x, y).
inline eng::Texture* makeTexture(int w, int h, const std::function<eng::Color4B(int, int)>& colour) {
    eng::Texture* texture = eng::Texture::create(w, h);
    SDL_Surface* s = texture->getSurface();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = colour(x, y);
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    texture->markDirty();
    return texture;
}

inline eng::Texture* solidTexture(int w, int h, eng::Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

// Within a small tolerance per channel (software blending rounds).
inline ::testing::AssertionResult near(eng::Color4B actual, eng::Color4B expected, int tolerance = 3) {
    auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ") expected ("
               << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// A running scene drawn into a pixelsWide × pixelsHigh view with the design size equal to it.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { setUpView(100, 100); }

    void setUpView(int w, int h) {
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(static_cast<float>(w), static_cast<float>(h));
        // These tests compare pixels exactly, as only the software renderer draws them everywhere.
        view_ = eng::HeadlessView::create(w, h, eng::RendererChoice::Software);
        ASSERT_NE(view_, nullptr);
        director->setView(view_);
        scene_ = eng::Scene::create();
        director->runWithScene(scene_);
    }

    void TearDown() override {
        eng::Director::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::AutoreleasePool::current().drain();
    }

    // One frame; returns its counts.
    eng::FrameStats frame(float dt = 1.0f / 60) {
        eng::Director::getInstance()->mainLoop(dt);
        return view_->getLastFrameStats();
    }
    // Pixel in design coordinates (y up), which equal pixels here.
    eng::Color4B at(int x, int y) const { return view_->readPixel(x, view_->getSurface()->h - 1 - y); }

    eng::HeadlessView* view_ = nullptr;
    eng::Scene* scene_ = nullptr;
};

}  // namespace rendertest
