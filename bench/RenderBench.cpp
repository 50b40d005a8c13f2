// A battle-like frame (1,000 sprites of one atlas, 40 outlined labels, 5 particle systems of 200
// particles): the engine's traversal, transforms, vertex building and batching with rasterisation
// excluded, beside a hand-written loop filling the same number of quads; and the full headless frame
// beside one raw SDL_RenderGeometry call drawing the very same triangles.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

#include "RawGeometryCall.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/view/HeadlessView.h"

namespace {

constexpr int kSprites = 1000;
constexpr int kLabels = 40;
constexpr int kParticleSystems = 5;
constexpr int kParticlesEach = 200;
constexpr int kFrameWidth = 540;
constexpr int kFrameHeight = 960;
// When this font is missing the scene is built without labels, and the "labels" counter shows 0.
const char* const kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

// The scene, built once and shared by every benchmark; particles are warmed up to their steady count.
struct Battle {
    // These references keep the view, scene and atlas alive as long as the Battle itself, which
    // get() holds until the program exits.
    eng::RefPtr<eng::HeadlessView> view;
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<eng::Texture> atlas;
    // Counts the labels really created, so results from machines with and without the font can be
    // told apart.
    int labels = 0;
    int particles = 0;

    Battle() {
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(750, 1334);
        director->setFrameSize({kFrameWidth, kFrameHeight});
        view.reset(eng::HeadlessView::create(kFrameWidth, kFrameHeight));
        scene.reset(eng::Scene::create());

        // A 512 × 512 atlas of 64 frames of 64 × 64, each a soft disc.
        atlas.reset(eng::Texture::create(512, 512));
        SDL_Surface* s = atlas->getSurface();
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                // Rows are stepped by the surface's pitch, not by 512 * 4, because a surface may
                // pad its rows.
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                // 31.5 is the middle of pixels 0 to 63. Alpha is full within a radius of 30 (30 *
                // 30 = 900) and zero beyond; a tile's corner, at 31.5 * 31.5 * 2 = 1984.5, is
                // clear.
                const float dx = static_cast<float>(x % 64) - 31.5f, dy = static_cast<float>(y % 64) - 31.5f;
                // Halving maps 0 to 511 onto 0 to 255, which just fits a byte.
                p[0] = static_cast<Uint8>(x / 2);
                p[1] = static_cast<Uint8>(y / 2);
                p[2] = 200;
                p[3] = dx * dx + dy * dy < 900 ? 255 : 0;
            }
        // The pixels were written straight into the surface, so the texture has to be told that
        // they changed.
        atlas->markDirty();
        std::vector<eng::RefPtr<eng::SpriteFrame>> frames;
        // Frames run row by row, eight to a row: frame 10 starts at (128, 64).
        for (int i = 0; i < 64; ++i)
            frames.emplace_back(
                eng::SpriteFrame::create(atlas.get(), eng::Rect(64.0f * (i % 8), 64.0f * (i / 8), 64, 64)));

        // The fixed seed gives the same layout each time a given build runs, so timings of
        // separate runs measure the same scene.
        std::mt19937 rng(7);
        auto uniform = [&rng](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng);
        };
        // All sprites sit under one node and share the atlas, so no other texture comes between
        // them in the traversal.
        eng::Node* field = eng::Node::create();
        scene->addChild(field);
        for (int i = 0; i < kSprites; ++i) {
            eng::Sprite* sprite =
                eng::Sprite::createWithSpriteFrame(frames[static_cast<std::size_t>(i % 64)].get());
            sprite->setPosition(uniform(0, 750), uniform(200, 1334));
            sprite->setRotation(uniform(0, 360));
            sprite->setScale(uniform(0.4f, 0.9f));
            field->addChild(sprite);
        }
        if (std::filesystem::exists(kFont)) {
            for (int i = 0; i < kLabels; ++i) {
                // The number differs per label, from "-1000K" to "-2443K", so no two labels share
                // a text.
                eng::Label* label =
                    eng::Label::createWithTTF("-" + std::to_string(1000 + i * 37) + "K", kFont, 24);
                // A failed creation ends the loop and the scene goes on with the labels made so
                // far.
                if (!label) break;
                label->enableOutline({0, 0, 0, 255}, 2);
                label->setPosition(uniform(40, 710), uniform(200, 1300));
                scene->addChild(label);
                ++labels;
            }
        }
        for (int i = 0; i < kParticleSystems; ++i) {
            eng::ParticleSystem::Config config;
            config.maxParticles = kParticlesEach;
            config.duration = eng::ParticleSystem::kDurationInfinity;
            // Together with the emission rate set below, 2 * 200 / 1.5 or about 267 a second, a
            // system emits its 200 particles in 0.75 s, half a lifetime, and so fills up to its
            // limit.
            config.life = 1.5f;
            config.angle = 90;
            // 90 plus or minus 180 degrees covers the full circle.
            config.angleVar = 180;
            config.speed = 120;
            config.speedVar = 40;
            config.startSize = 24;
            config.endSize = 8;
            config.startColor = {1, 0.6f, 0.2f, 1};
            config.endColor = {1, 0.1f, 0, 0};
            config.blendMode = eng::BlendMode::Additive;
            eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(config);
            // Enough emission to keep every particle alive at once.
            system->setEmissionRate(2.0f * kParticlesEach / config.life);
            system->setPosition(150.0f + 110 * static_cast<float>(i), 600);
            scene->addChild(system);
        }
        director->runWithScene(scene.get());
        // Two simulated seconds, longer than the 1.5 s life, so the systems are full before the
        // particles are counted.
        for (int i = 0; i < 120; ++i)
            director->mainLoop(1.0f / 60);
        for (eng::Node* child : scene->getChildren())
            if (auto* system = dynamic_cast<eng::ParticleSystem*>(child))
                particles += system->getParticleCount();
    }

    // The first caller pays for building the scene. The benchmarks call this before their timed
    // loop, so that cost is not measured.
    static Battle& get() {
        static Battle battle;
        return battle;
    }
};

void report(benchmark::State& state, const eng::FrameStats& stats) {
    Battle& battle = Battle::get();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["labels"] = battle.labels;
    state.counters["particles"] = battle.particles;
}

// Traversal, transforms, vertex building and batching; nothing is submitted.
void BM_EngineFrameNoRaster(benchmark::State& state) {
    Battle& battle = Battle::get();
    eng::Renderer renderer(nullptr);
    renderer.setViewport(static_cast<float>(kFrameHeight) / 1334, {}, kFrameHeight);
    eng::FrameStats stats;
    for (auto _ : state) {
        renderer.beginFrame();
        battle.scene->visit(renderer, eng::AffineTransform::identity());
        // Nothing advances the scene between iterations, so the statistics of the last frame stand
        // for all of them.
        stats = renderer.endFrame();
        benchmark::DoNotOptimize(stats);
    }
    report(state, stats);
}
BENCHMARK(BM_EngineFrameNoRaster)->Unit(benchmark::kMicrosecond);

// What a hand-written renderer does for the same number of quads: per quad a rotation, four transformed
// corners in pixels, colour, texture coordinates and six indices, into reused arrays.
void BM_HandFilledVertices(benchmark::State& state) {
    Battle& battle = Battle::get();
    eng::Renderer counter(nullptr);
    counter.setViewport(static_cast<float>(kFrameHeight) / 1334, {}, kFrameHeight);
    counter.beginFrame();
    battle.scene->visit(counter, eng::AffineTransform::identity());
    // One untimed visit counts the work to match: a quad is two triangles, so 2,000 triangles give
    // 1,000 quads.
    const std::size_t quads = counter.endFrame().triangles / 2;

    struct Quad {
        float x, y, rotation, scale, u0, v0, u1, v1;
        SDL_Color color;
    };
    std::vector<Quad> input;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (std::size_t i = 0; i < quads; ++i) {
        // Picks one of the 8 × 8 atlas cells, each 1/8 = 0.125 wide: quad 10 gets u = 0.25 and v =
        // 0.125.
        const float u = static_cast<float>(i % 8) / 8, v = static_cast<float>(i / 8 % 8) / 8;
        input.push_back({unit(rng) * 750, unit(rng) * 1334, unit(rng) * 360, 0.6f, u, v, u + 0.125f,
                         v + 0.125f, SDL_Color{255, 255, 255, 255}});
    }
    // Sized once, before the timing starts, so the loop fills memory without allocating.
    std::vector<SDL_Vertex> vertices(quads * 4);
    std::vector<int> indices(quads * 6);
    const float viewScale = static_cast<float>(kFrameHeight) / 1334;
    for (auto _ : state) {
        for (std::size_t i = 0; i < quads; ++i) {
            const Quad& q = input[i];
            const float r = q.rotation * std::numbers::pi_v<float> / 180;
            const float c = std::cos(r) * q.scale, s = std::sin(r) * q.scale;
            const float half = 32;
            const float cx[4] = {-half, half, -half, half}, cy[4] = {-half, -half, half, half};
            // Corners go bottom left, bottom right, top left, top right with y pointing up, while
            // v grows downwards in the texture; the bottom corners therefore take v1.
            const float us[4] = {q.u0, q.u1, q.u0, q.u1}, vs[4] = {q.v1, q.v1, q.v0, q.v0};
            SDL_Vertex* out = &vertices[i * 4];
            for (int k = 0; k < 4; ++k) {
                // A positive angle turns clockwise: at 90 degrees and scale 0.6 the offset (32, 0)
                // becomes (0, -19.2).
                const float wx = c * cx[k] + s * cy[k] + q.x, wy = -s * cx[k] + c * cy[k] + q.y;
                // Flips y, since SDL's origin is at the top: a world y of 1334 maps to pixel row 0
                // and a world y of 0 to row 960.
                out[k].position = {wx * viewScale, kFrameHeight - wy * viewScale};
                out[k].color = q.color;
                out[k].tex_coord = {us[k], vs[k]};
            }
            const int b = static_cast<int>(i * 4);
            int* idx = &indices[i * 6];
            // Two triangles, 0-1-2 and 2-1-3, share the diagonal between corners 1 and 2.
            idx[0] = b;
            idx[1] = b + 1;
            idx[2] = b + 2;
            idx[3] = b + 2;
            idx[4] = b + 1;
            idx[5] = b + 3;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_HandFilledVertices)->Unit(benchmark::kMicrosecond);

// The whole headless frame: clear, traversal, batching, software rasterisation.
void BM_HeadlessFrame(benchmark::State& state) {
    Battle& battle = Battle::get();
    // Only the view renders here; the director's loop does not run, so particles stay frozen and
    // each iteration draws the same frame.
    for (auto _ : state)
        battle.view->render(battle.scene.get());
    report(state, battle.view->getLastFrameStats());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);

// The same frame's triangles, captured once, drawn by a single raw call after the same clear.
void BM_RawGeometryCall(benchmark::State& state) {
    Battle& battle = Battle::get();
    // One SDL_RenderGeometry call takes one texture, so the atlas is used for the label and
    // particle triangles as well.
    RunRawGeometryCall(state, *battle.view, battle.scene.get(), battle.atlas.get());
}
BENCHMARK(BM_RawGeometryCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
