// Cost of the engine core per frame: updates and actions over many nodes next to a hand-written loop
// doing the same work on plain structs, and touch dispatch through many listeners.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kNodes = 2000;
constexpr float kDt = 1.0f / 60;

// A node whose update does the small bookkeeping a game object does each frame.
class TickingNode : public eng::Node {
public:
    static TickingNode* create() { return eng::createAutoreleased<TickingNode>(); }
    void update(float dt) override { age_ += dt; }

private:
    float age_ = 0;
};

// Move right, fade out, move back, fade in, over and over: each step one second.
eng::Action* moveAndFade() {
    // The two moves cancel out and the fades end at full opacity, so each four-second round ends
    // where it began and the nodes do not drift however long the benchmark runs.
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(1, {10, 0}), eng::FadeTo::create(1, 0),
                              eng::MoveBy::create(1, {-10, 0}), eng::FadeTo::create(1, 255)));
}

void BM_EngineFrame_UpdatesAndActions(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < kNodes; ++i) {
        TickingNode* node = TickingNode::create();
        // The integer division comes before the cast, which lays the nodes out in rows of 750:
        // node 1999 lands at (499, 2).
        node->setPosition(static_cast<float>(i % 750), static_cast<float>(i / 750));
        scene->addChild(node);
        node->scheduleUpdate();
        node->runAction(moveAndFade());
    }
    // One untimed frame, so that whatever the first frame after the scene change does once stays
    // out of the timed loop.
    director->mainLoop(kDt);
    for (auto _ : state)
        director->mainLoop(kDt);
    // Counted in nodes, as in the plain loop, so the two items-per-second figures can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * kNodes);
    eng::Director::destroyInstance();
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_EngineFrame_UpdatesAndActions);

// The same per-frame work written by hand over plain structs.
struct PlainObject {
    float age = 0;
    float x = 0, y = 0;
    float opacity = 255;
    float startX = 0, startOpacity = 255;
    float elapsed = 0;
    int stepIndex = 0;
};

// Records the values that applyStep interpolates from. It also zeroes elapsed, so a caller that
// needs the overshoot of the finished step must read it first.
void startStep(PlainObject& o) {
    o.startX = o.x;
    o.startOpacity = o.opacity;
    o.elapsed = 0;
}

// t must lie in 0 to 1; plainFrame clamps it, so a step ends exactly on its target. Halfway
// through step 1 an opacity of 255 gives 255 + (0 - 255) * 0.5 = 127.5.
void applyStep(PlainObject& o, float t) {
    switch (o.stepIndex) {
        case 0:
            o.x = o.startX + 10 * t;
            break;
        case 1:
            o.opacity = o.startOpacity + (0 - o.startOpacity) * t;
            break;
        case 2:
            o.x = o.startX - 10 * t;
            break;
        default:
            o.opacity = o.startOpacity + (255 - o.startOpacity) * t;
            break;
    }
}

void plainFrame(std::vector<PlainObject>& objects, float dt) {
    for (PlainObject& o : objects) {
        o.age += dt;
        float remaining = dt;
        // Time left over from a finished step flows into the next one. With dt = 2.5 from a fresh
        // step, two steps complete and the third stands at 0.5; at 1/60 a second the loop runs at
        // most twice per object.
        while (true) {
            o.elapsed += remaining;
            applyStep(o, std::min(1.0f, o.elapsed));
            if (o.elapsed < 1) break;
            // Has to be taken before startStep clears elapsed, or the overshoot would be lost and
            // the cycle would fall behind.
            remaining = o.elapsed - 1;
            o.stepIndex = (o.stepIndex + 1) % 4;
            startStep(o);
        }
    }
}

void BM_PlainLoop_UpdatesAndActions(benchmark::State& state) {
    std::vector<PlainObject> objects(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        objects[static_cast<std::size_t>(i)].x = static_cast<float>(i % 750);
        objects[static_cast<std::size_t>(i)].y = static_cast<float>(i / 750);
        // Runs after x is set: startX would otherwise stay 0 and the first frame would pull each
        // object back to the left edge.
        startStep(objects[static_cast<std::size_t>(i)]);
    }
    for (auto _ : state) {
        plainFrame(objects, kDt);
        // Makes the compiler treat the objects as read from outside, so it cannot drop the stores
        // the loop is there to measure.
        benchmark::DoNotOptimize(objects.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainLoop_UpdatesAndActions);

// A tap that every one of 500 node listeners sees and declines, then its end.
void BM_TouchDispatch_500Listeners(benchmark::State& state) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    // Lives on this stack frame while the listeners hold a reference to it, so none of them may be
    // called after the function returns.
    int seen = 0;
    for (int i = 0; i < 500; ++i) {
        eng::Node* node = eng::Node::create();
        // Spreads the siblings over z-orders 0 to 6, so the order in which they were added is not
        // their drawing order.
        scene->addChild(node, i % 7);
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [&seen](eng::Touch*, eng::Event*) {
            ++seen;
            // Declining leaves the touch unclaimed, so the swallow setting does not stop it and a
            // single Began reaches the whole list.
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    eng::AutoreleasePool::current().drain();
    for (auto _ : state) {
        director->injectTouch(eng::TouchPhase::Began, {100, 100});
        director->injectTouch(eng::TouchPhase::Ended, {100, 100});
    }
    benchmark::DoNotOptimize(seen);
    // One item is one listener's share of a complete tap, Began and Ended together.
    state.SetItemsProcessed(state.iterations() * 500);
    eng::Director::destroyInstance();
    eng::AutoreleasePool::current().drain();
}
BENCHMARK(BM_TouchDispatch_500Listeners);

}  // namespace

BENCHMARK_MAIN();
