/*
 * Drives whole frames through the director and compares what ran, and in what order, with an
 * expected log. Most tests share one Log among a fake view, logging nodes, posted tasks and
 * callbacks, so a single comparison checks the order across subsystems. The fixture supplies a
 * director with a running scene. A test that destroys the singleton must fetch director_ again
 * before using it, since the stored pointer goes stale. The last test removes that director and
 * lets an application run the loop to its exit code.
 */
#include "engine/app/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/app/Application.h"
#include "engine/app/View.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/services/Clipboard.h"

namespace {

using coretest::CoreTest;
using coretest::Log;
using coretest::LogNode;

// Logs where a frame polls input and renders.
class FakeView : public eng::View {
public:
    // The log is borrowed, not owned, so no frame may run with this view once the test's local log
    // is gone.
    explicit FakeView(Log* log) : log_(log) {}
    eng::Size getFrameSize() const override { return {1080, 2160}; }
    void pollEvents() override { log_->push_back("input"); }
    void render(eng::Scene*) override { log_->push_back("render"); }

private:
    Log* log_;
};

// Logs what text input it is told to show.
class TextInputView : public eng::View {
public:
    explicit TextInputView(Log* log) : log_(log) {}
    eng::Size getFrameSize() const override { return {750, 1334}; }
    void setTextInput(bool active, const eng::Rect& rect) override {
        // The rect's x, cut to an int, stands for the whole rect, so the log tells rects apart by
        // x alone: {30, 20, 100, 40} with active set gives "on 30".
        log_->push_back((active ? "on " : "off ") + std::to_string(static_cast<int>(rect.origin.x)));
    }

private:
    Log* log_;
};

// Logs when the autorelease pool lets it go.
class Marker : public eng::Ref {
public:
    explicit Marker(Log* log) : log_(log) {}
    ~Marker() override { log_->push_back("drain"); }

private:
    Log* log_;
};

using DirectorTest = CoreTest;

TEST_F(DirectorTest, OneFrameRunsInputTasksUpdatesTimersActionsRenderThenDrainsThePool) {
    Log log;
    auto* view = new FakeView(&log);
    director_->setView(view);
    // The test gives up the reference it got from new; from here the view lives by the director's
    // own reference.
    view->release();
    LogNode* node = LogNode::create(&log, "update");
    scene_->addChild(node);
    node->scheduleUpdate();
    // The marker's one reference goes to the pool that is current during the update, so its
    // destructor logs "drain" when that pool is emptied, not when the update returns.
    node->onUpdate = [&log](LogNode*) { (new Marker(&log))->autorelease(); };
    node->schedule([&log](float) { log.push_back("timer"); }, 0, "t");
    node->runAction(eng::CallFunc::create([&log] { log.push_back("action"); }));
    // Posted after the node's callbacks were set up, yet expected before them: the stage of the
    // frame decides the order, not the order of registration.
    director_->getTaskQueue().post([&log] { log.push_back("task"); });
    director_->runAtFrameEnd([&log] { log.push_back("frame end"); });

    director_->mainLoop(1.0f / 60);
    EXPECT_EQ(log, (Log{"input", "task", "update", "timer", "action", "render", "frame end", "drain"}));
    EXPECT_EQ(director_->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, NodeTimeScaleSpeedsItsSubtreesUpdatesTimersAndActionsAlike) {
    Log log;
    // The scaled node, a child following its clock, a grandchild with a clock of its own, and a sibling.
    LogNode* scaled = LogNode::create(&log, "scaled");
    LogNode* child = LogNode::create(&log, "child");
    LogNode* ownClock = LogNode::create(&log, "own clock");
    LogNode* sibling = LogNode::create(&log, "sibling");
    scene_->addChild(scaled);
    scaled->addChild(child);
    child->addChild(ownClock);
    scene_->addChild(sibling);
    // A scale set on a node replaces the inherited one instead of multiplying it. child sets none
    // and gets 0.3 x 2 = 0.6 per frame, while ownClock's explicit 1 brings it back to 0.3 under
    // the same parent.
    scaled->setTimeScale(2);
    ownClock->setTimeScale(1);
    struct Case {
        LogNode* node;
        float dt;
        bool due;
    };
    const Case cases[] = {
        {scaled, 0.6f, true}, {child, 0.6f, true}, {ownClock, 0.3f, false}, {sibling, 0.3f, false}};
    for (const Case& c : cases) {
        c.node->scheduleUpdate();
        c.node->scheduleOnce([&log, c](float) { log.push_back(c.node->getName() + " timer"); }, 1.0f, "t");
        c.node->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.0f),
            eng::CallFunc::create([&log, c] { log.push_back(c.node->getName() + " action"); })));
    }
    // Two frames advance the director by 0.6 s. Nodes on the doubled clock reach 1.2 s, so their 1
    // s timers and actions are due; the others stand at 0.6 s.
    director_->mainLoop(0.3f);
    director_->mainLoop(0.3f);
    for (const Case& c : cases) {
        const std::string& name = c.node->getName();
        EXPECT_FLOAT_EQ(c.node->lastDt, c.dt) << name;
        // Counting ignores the order between nodes, and a count of exactly 1 also rules out a
        // second firing.
        EXPECT_EQ(std::count(log.begin(), log.end(), name + " timer"), c.due ? 1 : 0)
            << name << ": 1 s in 0.6 s";
        EXPECT_EQ(std::count(log.begin(), log.end(), name + " action"), c.due ? 1 : 0) << name;
    }
}

TEST_F(DirectorTest, StoppedFrameLoopStillTakesInputAndTasks) {
    Log log;
    auto* view = new FakeView(&log);
    director_->setView(view);
    view->release();
    LogNode* node = LogNode::create(&log, "update");
    scene_->addChild(node);
    node->scheduleUpdate();

    director_->stopAnimation();
    director_->getTaskQueue().post([&log] { log.push_back("task"); });
    step(0.1f);
    EXPECT_EQ(log, (Log{"input", "task"}));
    // A frame run while stopped is not counted, although it polled input and ran the posted task.
    EXPECT_EQ(director_->getTotalFrames(), 0u);

    log.clear();
    director_->startAnimation();
    step(0.1f);
    EXPECT_EQ(log, (Log{"input", "update", "render"}));

    log.clear();
    director_->end();
    // The ended state is read after one more frame, in which input is still polled but no update
    // or render follows.
    step(0.1f);
    EXPECT_TRUE(director_->isEnded());
    EXPECT_EQ(log, (Log{"input"}));
}

TEST_F(DirectorTest, EndOfFrameTasksRunOnceInEveryKindOfFrameAndBeforeTheDirectorGoes) {
    Log log;
    // The outer task registers another while the end-of-frame tasks are running. That one has to
    // wait for the next frame, or a task that reschedules itself would keep a single frame from
    // ending.
    director_->runAtFrameEnd([&] {
        log.push_back("first");
        director_->runAtFrameEnd([&log] { log.push_back("scheduled by a task"); });
    });
    step(0.1f);
    EXPECT_EQ(log, (Log{"first"}));
    director_->stopAnimation();  // in the background: frames still end
    step(0.1f);
    EXPECT_EQ(log, (Log{"first", "scheduled by a task"}));
    step(0.1f);
    EXPECT_EQ(log.size(), 2u);

    director_->runAtFrameEnd([&log] { log.push_back("at exit"); });
    // Destroying the director runs the tasks still waiting, so "at exit" is logged without another
    // frame. director_ is then fetched again so that the fixture does not keep a pointer to the
    // destroyed instance.
    eng::Director::destroyInstance();
    director_ = eng::Director::getInstance();
    EXPECT_EQ(log.back(), "at exit");
}

TEST_F(DirectorTest, FixedHeightPolicyKeepsTheDesignHeightAndWidensToTheFrame) {
    struct Case {
        eng::Size frame, design, visible;
    };
    // The visible height is the design height, and the width is frame width x design height /
    // frame height: 1080 x 2668 / 2160 = 1334 in the second case and 375 x 1334 / 667 = 750 in the
    // last. The design width does not enter into it.
    const Case cases[] = {
        {{750, 1334}, {750, 1334}, {750, 1334}},
        {{1080, 2160}, {750, 2668}, {1334, 2668}},  // a tall phone after the launch-time height fix
        {{1500, 1334}, {750, 1334}, {1500, 1334}},  // wider than the design
        {{375, 667}, {750, 1334}, {750, 1334}},
    };
    for (const Case& c : cases) {
        director_->setFrameSize(c.frame);
        // Clears the design size left by the previous case, so that the fallback to the frame size
        // is checked in each round.
        director_->setDesignResolutionSize(0, 0);
        EXPECT_EQ(director_->getVisibleSize(), c.frame) << "before a design resolution, the frame size";
        director_->setDesignResolutionSize(c.design.width, c.design.height);
        EXPECT_NEAR(director_->getVisibleSize().width, c.visible.width, 1e-3);
        EXPECT_EQ(director_->getVisibleSize().height, c.visible.height);
    }
    // Frame pixels (origin top-left) map onto design units (origin bottom-left).
    director_->setFrameSize({1080, 2160});
    director_->setDesignResolutionSize(750, 2668);
    // The y axis flips, so the frame's (0, 0) lands at y = 2668. The opposite corner maps to x =
    // 1334, the widened width, not the design's 750.
    const eng::Vec2 topLeft = director_->convertFrameToDesign({0, 0});
    const eng::Vec2 bottomRight = director_->convertFrameToDesign({1080, 2160});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 2668, 1e-3);
    EXPECT_NEAR(bottomRight.x, 1334, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
}

TEST_F(DirectorTest, ViewSetsTheFrameSizeAndIntervalIsKept) {
    Log log;
    auto* view = new FakeView(&log);
    director_->setView(view);
    view->release();
    // setView() alone passes on the size that FakeView reports; no frame has to run first.
    EXPECT_EQ(director_->getFrameSize(), eng::Size(1080, 2160));
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
    director_->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 30);
}

TEST_F(DirectorTest, TextInputStateReachesEveryViewItIsSetOnAndPasteTypesTheClipboard) {
    Log log;
    // Starts before this test has set a view: the director keeps the state and the rect, so the
    // view set below is told "on 10" at once.
    director_->startTextInput({10, 20, 100, 40});
    EXPECT_TRUE(director_->isTextInputActive());
    auto* first = new TextInputView(&log);
    director_->setView(first);  // a view set while text input is on turns it on
    first->release();
    director_->startTextInput({10, 20, 100, 40});  // nothing changed: the view is not told again
    director_->startTextInput({30, 20, 100, 40});
    auto* second = new TextInputView(&log);
    // The swap logs "off 30" and then "on 30": text input is closed before the new view opens it
    // with the latest rect.
    director_->setView(second);
    second->release();
    director_->stopTextInput();
    // A second stop changes nothing, so the log ends with a single "off 30".
    director_->stopTextInput();
    EXPECT_FALSE(director_->isTextInputActive());
    EXPECT_EQ(log, (Log{"on 10", "on 30", "off 30", "on 30", "off 30"}));

    // Without SDL's video the clipboard is the process's own.
    std::vector<std::string> typed;
    auto* listener = eng::EventListenerTextInput::create();
    listener->onTextInput = [&typed](const std::string& text, eng::Event*) { typed.push_back(text); };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);
    eng::Clipboard::setText("");
    director_->injectPaste();  // an empty clipboard types nothing
    eng::Clipboard::setText("코드 1\n2");
    director_->injectPaste();
    // The whole clipboard, line break included, arrives as one event with one string, not
    // character by character.
    EXPECT_EQ(typed, (std::vector<std::string>{"코드 1\n2"}));
}

TEST_F(DirectorTest, DestroyingTheInstanceStartsAFreshDirector) {
    // Gives the old director a frame count that a fresh one must not carry over.
    step(0.1f, 3);
    eng::Director::destroyInstance();
    director_ = eng::Director::getInstance();
    EXPECT_EQ(director_->getRunningScene(), nullptr);
    EXPECT_EQ(director_->getTotalFrames(), 0u);
}

// Tells when it is freed, and runs a handler as its update.
class WatchedNode : public eng::Node {
public:
    static WatchedNode* create(bool* freed) {
        auto* node = eng::createAutoreleased<WatchedNode>();
        node->freed_ = freed;
        return node;
    }
    // Writes through the pointer unchecked, so create() has to set it and the bool must outlive
    // the node.
    ~WatchedNode() override { *freed_ = true; }
    void update(float) override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    bool* freed_ = nullptr;
};

// A handler of the old scene that switches scenes is still running: its nodes go with the frame's pool.
TEST_F(DirectorTest, SceneReplacedDuringAFrameIsFreedWhenTheFrameEnds) {
    bool freed = false;
    // Starts as true so that the check below fails if the handler does not run at all.
    bool freedDuringHandler = true;
    WatchedNode* node = WatchedNode::create(&freed);
    scene_->addChild(node);
    node->scheduleUpdate();
    // Drops the pool's reference from create() and leaves the scene as the node's owner, so the
    // switch below is not masked by a reference left over from set-up.
    eng::AutoreleasePool::current().drain();
    node->onUpdate = [this, &freed, &freedDuringHandler] {
        // The running function is a member of the node. Freeing the node here would destroy the
        // function and its captures before the next line uses them. scene_ refers to the replaced
        // scene from now on and must not be used.
        director_->runWithScene(eng::Scene::create());
        freedDuringHandler = freed;
    };
    step(1.0f / 60);
    EXPECT_FALSE(freedDuringHandler);
    EXPECT_TRUE(freed);
}

// Launches a scene that ends the director after a few frames.
class ShortApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        if (!launches) return false;
        eng::Director* director = eng::Director::getInstance();
        director->setAnimationInterval(0);
        eng::Scene* scene = eng::Scene::create();
        // An interval of 0 fires in each frame, and the equality test asks for the exit once, in
        // the third. The timer captures the app, so no frame may run after the app is gone.
        scene->schedule(
            [this](float) {
                if (++frames == 3) requestExit();
            },
            0, "end");
        director->runWithScene(scene);
        return true;
    }
    void applicationWillTerminate() override { terminated = true; }

    bool launches = true;
    bool terminated = false;
    int frames = 0;
};

TEST_F(DirectorTest, ApplicationRunsFramesUntilTheDirectorEnds) {
    // The application works on a director of its own, so the fixture's goes first. director_ is
    // stale from here on, and the rest of the test uses static calls.
    eng::Director::destroyInstance();
    {
        ShortApp app;
        EXPECT_EQ(eng::Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.frames, 3);
        EXPECT_TRUE(app.terminated);
    }
    EXPECT_EQ(eng::Application::getInstance(), nullptr);
    // Removes the ended director, which the next run would otherwise get from getInstance().
    eng::Director::destroyInstance();

    // A frame limit ends the run through the exit path, before the scene's own end.
    {
        ShortApp bounded;
        EXPECT_EQ(bounded.run(2), 0);
        EXPECT_EQ(bounded.frames, 2);
        EXPECT_TRUE(bounded.terminated);
        EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    }
    eng::Director::destroyInstance();

    ShortApp failing;
    // A false from applicationDidFinishLaunching() becomes exit code 1, against 0 for the runs
    // above.
    failing.launches = false;
    EXPECT_EQ(failing.run(), 1);
}

}  // namespace
