// Large tinted quads on the software renderer are drawn from tinted copies of their texture: the
// picture is SDL's own tinted copy of the same triangles, and a copy follows its texture's changes.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RenderTestScene.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

using eng::Color4B;
using eng::ParticleSystem;

// Draws tinted particles through the engine's software renderer and checks the pixels. The first
// test captures the triangles of one engine frame and reads its picture, then has SDL draw those
// same triangles from the untinted texture and compares the two. Both pictures land in the same
// 200 × 200 view, so the engine's must be read before SDL's replaces it. The second test repaints
// a texture between two frames and expects the later frame to follow.
class TintedQuadTest : public rendertest::RenderTest {
protected:
    void SetUp() override { setUpView(200, 200); }

    // One still particle of the given side and colour, at (x, y).
    static ParticleSystem* particle(eng::Texture* texture, eng::BlendMode blend, float side,
                                    ParticleSystem::Color4F color, float x, float y) {
        ParticleSystem::Config config;
        config.maxParticles = 1;
        config.life = 1e6f;
        config.startSize = side;
        config.startColor = config.endColor = color;
        config.blendMode = blend;
        ParticleSystem* system = ParticleSystem::createWithConfig(config, texture);
        // At 1000 a second, one frame of 1/60 s is due about 16 particles, so the single one that
        // maxParticles allows is there from the first frame. Its life of 1e6 s and equal start and
        // end colours keep it the same afterwards.
        system->setEmissionRate(1000);
        system->setPosition(x, y);
        return system;
    }

    // Row by row from the top, so pixel (x, y) is at y * 200 + x. The 200s must match the size
    // given in SetUp.
    std::vector<Color4B> pixels() const {
        std::vector<Color4B> all;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                all.push_back(view_->readPixel(x, y));
        return all;
    }
};

TEST_F(TintedQuadTest, LargeTintedParticlesLookAsSDLsOwnTintedCopyOfThem) {
    eng::RefPtr<eng::Texture> texture(rendertest::makeTexture(16, 16, [](int x, int y) {
        // Green, blue and alpha each vary differently over the texture. Alpha needs the clamp: at
        // (15, 15) it would be 30 * 12 = 360.
        return Color4B(255, static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                       static_cast<std::uint8_t>(std::min(255, (x + y) * 12)));
    }));
    for (const eng::BlendMode blend : {eng::BlendMode::Normal, eng::BlendMode::Additive}) {
        SCOPED_TRACE(blend == eng::BlendMode::Normal ? "normal" : "additive");
        scene_->removeAllChildren();
        // Overlapping, so that each blends over the one before: one far past the left edge, one
        // wholly inside, one too small to be worth a copy, one white.
        scene_->addChild(particle(texture.get(), blend, 1500, {1, 0.3f, 0.3f, 0.5f}, 0, 100));
        scene_->addChild(particle(texture.get(), blend, 150, {0.2f, 0.8f, 0.4f, 0.8f}, 110, 90));
        scene_->addChild(particle(texture.get(), blend, 40, {0.5f, 0.5f, 1, 0.6f}, 120, 120));
        scene_->addChild(particle(texture.get(), blend, 120, {1, 1, 1, 1}, 150, 60));
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        eng::Renderer& renderer = view_->getRenderer();
        // The renderer is given pointers to these local vectors, so the capture is switched off
        // again before they go out of scope.
        renderer.setCapture(&vertices, &indices);
        const eng::FrameStats stats = frame();
        renderer.setCapture(nullptr, nullptr);
        ASSERT_EQ(stats.triangles, 8u);
        // The particles of side 1500 and 150 take a call each; the small and the white one follow
        // each other and share the third.
        EXPECT_EQ(stats.drawCalls, 3u) << "the two large tinted particles go from copies of their own";
        const std::vector<Color4B> drawn = pixels();

        // SDL tints the same triangles itself.
        SDL_Renderer* sdl = renderer.getSDLRenderer();
        SDL_Texture* sdlTexture = texture->getSDLTexture(sdl);
        SDL_SetTextureBlendMode(sdlTexture,
                                blend == eng::BlendMode::Normal ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, sdlTexture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        // SDL may hold draw commands back in a batch; the flush carries them out before the pixels
        // are read.
        SDL_RenderFlush(sdl);
        const std::vector<Color4B> tintedBySDL = pixels();

        int worst = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (const auto channel : {&Color4B::r, &Color4B::g, &Color4B::b})
                worst = std::max(worst, std::abs(drawn[i].*channel - tintedBySDL[i].*channel));
        EXPECT_LE(worst, 4) << "tinting before filtering rounds differently, by a few steps at most";
    }
}

TEST_F(TintedQuadTest, ACopyIsMadeAgainWhenItsTextureChanges) {
    eng::RefPtr<eng::Texture> texture(rendertest::solidTexture(8, 8, Color4B(255, 255, 255, 255)));
    scene_->addChild(particle(texture.get(), eng::BlendMode::Normal, 180, {1, 0.5f, 0.5f, 1}, 100, 100));
    frame();
    EXPECT_TRUE(rendertest::near(at(100, 100), Color4B(255, 127, 127, 255)));
    SDL_FillRect(texture->getSurface(), nullptr, SDL_MapRGBA(texture->getSurface()->format, 0, 255, 0, 255));
    // SDL_FillRect writes to the surface without the texture's knowledge; this call is what
    // announces the change.
    texture->markDirty();
    frame();
    // Green 255 times the tint's 0.5 gives about 127, and red is now 0. A stale copy would still
    // show 255, 127, 127.
    EXPECT_TRUE(rendertest::near(at(100, 100), Color4B(0, 127, 0, 255)));
}

}  // namespace
