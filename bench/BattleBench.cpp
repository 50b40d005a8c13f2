// The battle as the game runs it: the game scene stepped headless with drawing skipped (a typical
// stage, and the worst case of 500 enemies under five splash weapons with parts), the allocations of
// a steady frame, and drawn frames through OpenGL and through the software renderer: the worst case
// beside one raw SDL_RenderGeometry call drawing the very same triangles, the typical stage, and the
// typical stage with one 4096-unit particle at the field's edge.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "RawGeometryCall.h"
#include "battle/AmmoNode.h"
#include "battle/EnemyNode.h"
#include "battle/GameScene.h"
#include "battle/ServerLink.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/view/HeadlessView.h"
#include "platform/DesktopHost.h"
#include "profile/KvEncrypt.h"
#include "profile/UserInfo.h"
#include "ui/SceneShutdown.h"

namespace {

std::atomic<long long> allocations{0};
// Nodes are the program's only over-aligned type (a node fills whole cache lines), so the aligned
// allocations are the nodes made.
std::atomic<long long> nodeAllocations{0};

}  // namespace

// Every allocation of the program is counted, so that a frame's share can be reported. Kept out of
// line, so the compiler never pairs an inlined free with a new expression.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    nodeAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameWidth = 540;
constexpr int kFrameHeight = 960;

// One game scene at a time, on a database of its own; the view is detached while logic alone runs.
class Battle {
public:
    // `strong` puts the stage where the weapons cannot kill, so the field fills up.
    Battle(StageMode mode, const int (&weapons)[5], bool parts, int enemies, bool strong,
           eng::RendererChoice renderer = eng::RendererChoice::Software) {
        // No sound device and no error lines: the figures are the battle's alone.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::setLogSink([](const std::string&) {});
        dir_ = std::filesystem::temp_directory_path() / ("brickmoor-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        eng::UserDefault::setDatabasePath((dir_ / "settings.sqlite").string());
        eng::FileUtils::getInstance()->setResourceRoot(BRICKMOOR_RESOURCES_DIR);
        platform::DesktopHost::install();
        eng::Random::seed(7);
        ServerLink::setBaseUrl("http://127.0.0.1:1");
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(750, 1334);
        view_.reset(eng::HeadlessView::create(kFrameWidth, kFrameHeight, renderer));
        director->setView(view_.get());
        scene_.reset(GameScene::createScene());
        director->runWithScene(scene_.get());

        UserInfo* user = UserInfo::Instance();
        user->stageMode = mode;
        for (int slot = 1; slot <= 5; ++slot) {
            const int unique = user->findAmmoUniqueIndex();
            user->addAmmo(weapons[slot - 1], 30, 4);
            user->setAmmoSlotUniqueIndex(slot, unique);
            if (!parts) continue;
            const int partKinds[3] = {1, 4, slot == 1 ? 7 : 6 + slot % 4};
            for (int sub = 1; sub <= 3; ++sub) {
                const int part = user->findPartUniqueIndex();
                user->addPart(partKinds[sub - 1], 10, 3);
                user->setPartSlotUniqueIndex(slot, sub, part);
            }
        }
        scene_->drawAmmoNodeSlot();
        if (strong) {
            user->setStageGrade(6);
            user->setStageGradeMax(6);
            user->setStageLevel(900);
            scene_->drawStage();
        }
        for (int i = 0; i < enemies; ++i)
            scene_->createEnemy();
        director->setView(nullptr);
        // Settle: enemies walk in, bursts and projectiles reach a steady mix.
        for (int i = 0; i < 300; ++i)
            step();
    }
    ~Battle() {
        scene_.reset();
        ShutDownGameScene();
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setDatabasePath("");
        std::filesystem::remove_all(dir_);
    }

    // One logic frame; the wall is kept standing so that defeat never freezes the field.
    void step() {
        UserInfo::Instance()->wallHp = KvEncrypt::SimpleEncrypt(1e12);
        eng::Director::getInstance()->mainLoop(kFrame);
    }
    void attachView() { eng::Director::getInstance()->setView(view_.get()); }
    eng::HeadlessView* view() const { return view_.get(); }
    GameScene* scene() const { return scene_.get(); }

private:
    std::filesystem::path dir_;
    eng::RefPtr<eng::HeadlessView> view_;
    eng::RefPtr<GameScene> scene_;
};

constexpr int kTypicalWeapons[5] = {1, 2, 5, 9, 10};
constexpr int kSplashWeapons[5] = {3, 6, 3, 6, 3};

// What the timed frames allocated: all allocations, and nodes among them.
struct Allocations {
    long long all = allocations.load();
    long long nodes = nodeAllocations.load();
};

void reportLogic(benchmark::State& state, Battle& battle, const Allocations& before, long long frames) {
    const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0;
    state.counters["simulatedSecondsPerSecond"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
    state.counters["enemies"] = static_cast<double>(battle.scene()->enemies.size());
    state.counters["projectiles"] = static_cast<double>(battle.scene()->throwObjects.size());
    state.counters["allocationsPerFrame"] = static_cast<double>(allocations.load() - before.all) * perFrame;
    state.counters["nodesPerFrame"] = static_cast<double>(nodeAllocations.load() - before.nodes) * perFrame;
}

// Steps the battle once per iteration and reports its pace, size and allocations.
void RunBattleLogic(benchmark::State& state, Battle& battle) {
    long long frames = 0;
    const Allocations before;
    for (auto _ : state) {
        battle.step();
        ++frames;
    }
    reportLogic(state, battle, before, frames);
}

// Five armed slots at stage mode 0 (few strong enemies).
void BM_BattleLogicTypical(benchmark::State& state) {
    Battle battle(STAGE_MODE_FEW, kTypicalWeapons, false, 0, false);
    RunBattleLogic(state, battle);
}
BENCHMARK(BM_BattleLogicTypical)->Unit(benchmark::kMicrosecond);

// 500 enemies at stage mode 2 under five splash weapons with parts.
void BM_BattleLogicWorstCase(benchmark::State& state) {
    Battle battle(STAGE_MODE_MANY, kSplashWeapons, true, 500, true);
    RunBattleLogic(state, battle);
}
BENCHMARK(BM_BattleLogicWorstCase)->Unit(benchmark::kMicrosecond);

// Draws the battle's frame once per iteration, to the point where its pixels are in the target.
void RunDrawnFrame(benchmark::State& state, Battle& battle) {
    if (!battle.view()) {
        state.SkipWithError("no OpenGL renderer can be made without a display here");
        return;
    }
    battle.attachView();
    for (auto _ : state) {
        battle.view()->render(battle.scene());
        FinishFrame(battle.view()->getRenderer().getSDLRenderer());
    }
    const eng::FrameStats stats = battle.view()->getLastFrameStats();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.SetLabel(battle.view()->getRendererName());
}

// The same frame's triangles, captured once, drawn by one raw call with the sprite sheet after the
// same clear.
void RunRawFrame(benchmark::State& state, Battle& battle) {
    if (!battle.view()) {
        state.SkipWithError("no OpenGL renderer can be made without a display here");
        return;
    }
    battle.attachView();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("dot.png");
    RunRawGeometryCall(state, *battle.view(), battle.scene(), frame ? frame->getTexture() : nullptr);
    state.SetLabel(battle.view()->getRendererName());
}

// The drawn frame at 500 enemies.
template <eng::RendererChoice renderer>
void BM_BattleFrameDrawn(benchmark::State& state) {
    Battle battle(STAGE_MODE_MANY, kSplashWeapons, true, 500, true, renderer);
    RunDrawnFrame(state, battle);
}
template <eng::RendererChoice renderer>
void BM_BattleRawGeometryCall(benchmark::State& state) {
    Battle battle(STAGE_MODE_MANY, kSplashWeapons, true, 500, true, renderer);
    RunRawFrame(state, battle);
}

// The drawn frame of a typical stage.
template <eng::RendererChoice renderer>
void BM_BattleFrameTypical(benchmark::State& state) {
    Battle battle(STAGE_MODE_FEW, kTypicalWeapons, false, 0, false, renderer);
    RunDrawnFrame(state, battle);
}

// The typical stage with one still particle 4096 units wide (2949 pixels) centred on the field's left
// edge: most of it lies off screen.
template <eng::RendererChoice renderer>
void BM_BattleFrameHugeParticle(benchmark::State& state) {
    Battle battle(STAGE_MODE_FEW, kTypicalWeapons, false, 0, false, renderer);
    eng::ParticleSystem::Config config;
    config.maxParticles = 1;
    config.life = 1e6f;
    // The largest side a particle file may ask for.
    config.startSize = 4096;
    config.startColor = config.endColor = {1, 0.3f, 0.3f, 0.5f};
    eng::ParticleSystem* particle = eng::ParticleSystem::createWithConfig(config);
    particle->setEmissionRate(60);
    particle->setPosition(0, 667);
    battle.scene()->addChild(particle, 1000);
    // Its first particle is born within the first few frames.
    for (int i = 0; i < 5; ++i)
        battle.step();
    RunDrawnFrame(state, battle);
}

constexpr auto kGl = eng::RendererChoice::Gl;
constexpr auto kSoftware = eng::RendererChoice::Software;
BENCHMARK(BM_BattleFrameDrawn<kGl>)->Name("BM_BattleFrameDrawnGl")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleRawGeometryCall<kGl>)->Name("BM_BattleRawGeometryCallGl")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameDrawn<kSoftware>)->Name("BM_BattleFrameDrawnSoftware")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleRawGeometryCall<kSoftware>)
    ->Name("BM_BattleRawGeometryCallSoftware")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameTypical<kGl>)->Name("BM_BattleFrameTypicalGl")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameHugeParticle<kGl>)
    ->Name("BM_BattleFrameHugeParticleGl")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameTypical<kSoftware>)
    ->Name("BM_BattleFrameTypicalSoftware")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameHugeParticle<kSoftware>)
    ->Name("BM_BattleFrameHugeParticleSoftware")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
