// Calls the engine refuses report one line naming the call and the fix, and change nothing; correct use
// reports nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/CoreTestFixture.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/render/Sprite.h"
#include "engine/scheduler/Scheduler.h"
#include "support/LogAssertions.h"

namespace {

using eng::Action;
using eng::Node;

class MisuseTest : public coretest::CoreTest {
protected:
    eng::EventDispatcher& dispatcher() { return *director_->getEventDispatcher(); }
    // Returns a working listener that is not registered yet, so each case can decide how to
    // register it.
    static eng::EventListenerTouchOneByOne* touchListener() {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
        return listener;
    }
};

TEST_F(MisuseTest, RefusedCallsNameTheCallAndTheFix) {
    // `what` labels a failure, `misuse` makes the call, and `line` is the complete text expected
    // in the log.
    struct Case {
        const char* what;
        std::function<void()> misuse;
        const char* line;
    };
    // A null that carries the Action type, which a bare nullptr does not have.
    Action* const noAction = nullptr;
    // Wrappers around a single action return null when that action is missing, and the cases check
    // this. Sequence and Spawn only leave the missing step out and number it from 1, so a null
    // second argument is reported as "action 2 of 2". Any setup inside a case has to be valid use,
    // because the case's own line must be the only one logged.
    const Case cases[] = {
        {"child with a parent", [this] { addNode()->addChild(addNode(addNode())); },
         "Node::addChild: the child already has a parent; remove it from its parent first"},
        {"null child", [this] { addNode()->addChild(nullptr, 0, "named"); },
         "Node::addChild: the child is null; check that its create() succeeded"},
        {"node as its own child",
         [this] {
             // This node already has a parent as well, yet the cycle message is expected, so the
             // cycle test has to come before the parent test.
             Node* node = addNode();
             node->addChild(node);
         },
         "Node::addChild: the child is this node or one of its ancestors, which would make a cycle; add it "
         "to "
         "a node outside its own subtree"},
        {"null action", [this] { EXPECT_EQ(addNode()->runAction(nullptr), nullptr); },
         "Node::runAction: the action is null; check that its create() succeeded"},
        {"action without target",
         [this] { director_->getActionManager()->addAction(eng::DelayTime::create(1), nullptr, false); },
         "ActionManager::addAction: the target is null; pass an action and the node it runs on"},
        {"repeat of nothing", [=] { EXPECT_EQ(eng::Repeat::create(noAction, 3), nullptr); },
         "Repeat::create: the action is null; pass the action to wrap (check that its create() succeeded)"},
        {"forever of nothing", [=] { EXPECT_EQ(eng::RepeatForever::create(noAction), nullptr); },
         "RepeatForever::create: the action is null; pass the action to wrap (check that its create() "
         "succeeded)"},
        {"ease of nothing", [] { EXPECT_EQ(eng::EaseIn::create(nullptr, 2), nullptr); },
         "EaseIn::create: the action is null; pass the action to wrap (check that its create() succeeded)"},
        {"ease out of nothing", [] { EXPECT_EQ(eng::EaseOut::create(nullptr, 2), nullptr); },
         "EaseOut::create: the action is null; pass the action to wrap (check that its create() succeeded)"},
        {"sequence step missing", [=] { eng::Sequence::create(eng::DelayTime::create(1), noAction); },
         "Sequence::create: action 2 of 2 is null and is left out; check that its create() succeeded"},
        {"spawn step missing", [=] { eng::Spawn::create(noAction, eng::DelayTime::create(1)); },
         "Spawn::create: action 1 of 2 is null and is left out; check that its create() succeeded"},
        {"listener registered twice",
         [this] {
             // The first registration is correct and silent. The second is refused even though it
             // is of the other kind, since a listener can be registered only once at a time.
             auto* listener = touchListener();
             dispatcher().addEventListenerWithSceneGraphPriority(listener, addNode());
             dispatcher().addEventListenerWithFixedPriority(listener, 5);
         },
         "EventDispatcher::addEventListenerWithFixedPriority: the listener is already registered; remove it "
         "first or make a new listener"},
        {"null listener", [this] { dispatcher().addEventListenerWithSceneGraphPriority(nullptr, addNode()); },
         "EventDispatcher::addEventListenerWithSceneGraphPriority: the listener is null; create it first"},
        {"listener without node",
         [this] { dispatcher().addEventListenerWithSceneGraphPriority(touchListener(), nullptr); },
         "EventDispatcher::addEventListenerWithSceneGraphPriority: the node is null; pass the node the "
         "listener belongs to"},
        {"fixed priority 0", [this] { dispatcher().addEventListenerWithFixedPriority(touchListener(), 0); },
         "EventDispatcher::addEventListenerWithFixedPriority: priority 0 is reserved for scene-graph "
         "listeners; pass a non-zero priority or use addEventListenerWithSceneGraphPriority"},
        {"empty timer", [this] { addNode()->schedule(std::function<void(float)>(), 1, "tick"); },
         "Scheduler::schedule: the callback for \"tick\" is empty; pass the function the timer calls"},
        {"empty update",
         [this] {
             // `this` serves as the target of the update. Running one frame afterwards shows that
             // the empty callback was not stored, as calling an empty std::function throws.
             director_->getScheduler()->scheduleUpdate(this, 0, false, eng::Scheduler::Callback());
             step(1.0f / 60);
         },
         "Scheduler::scheduleUpdate: the callback is empty; pass the function to call every frame"},
        {"null sprite frame", [] { eng::Sprite::create()->setSpriteFrame(nullptr); },
         "Sprite::setSpriteFrame: the frame is null, so the sprite keeps its picture; look the frame up in "
         "the sprite-frame cache first"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, made before the call, keeps lines from earlier cases out of
        // the comparison.
        eng::LogCapture log;
        c.misuse();
        // The loop goes on after a failed case, so the label is needed to tell which one it was.
        EXPECT_TRUE(testsupport::loggedOnly(log, c.line)) << c.what;
    }
}

TEST_F(MisuseTest, LeftOutStepsLeaveTheRestRunning) {
    eng::LogCapture log;
    Node* node = addNode();
    Action* const missing = nullptr;
    // With nulls on both sides of the move, the step that is left must run whether the gap comes
    // before or after it.
    node->runAction(eng::Sequence::create(missing, eng::MoveBy::create(1, {10, 0}), missing));
    // Three steps of 0.5 s make 1.5 s, longer than the 1 s move, so the node must stop at exactly
    // 10 and not overshoot.
    step(0.5f, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    // One line for each null, so leaving out the first does not hide the last.
    EXPECT_EQ(log.lineCount(), 2);
}

TEST_F(MisuseTest, CorrectUseReportsNothing) {
    eng::LogCapture log;
    Node* parent = addNode();
    Node* child = addNode(parent);
    // Taking the child out first makes the next addChild legal; this is the counterpart of the
    // refused "child with a parent" case.
    child->removeFromParent();
    addNode()->addChild(child);
    int ticks = 0;
    // Interval 0 fires on every frame, which is why ten steps below give ten ticks.
    child->schedule([&](float) { ++ticks; }, 0, "tick");
    // An endless action is accepted as the last step. Ten frames at 60 per second last about 0.17
    // s, so the 0.1 s move ends and the endless part starts within the test.
    child->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveBy::create(0.1f, {5, 0}), 2),
                                           eng::RepeatForever::create(eng::DelayTime::create(0.1f))));
    auto* listener = touchListener();
    dispatcher().addEventListenerWithSceneGraphPriority(listener, child);
    dispatcher().removeEventListener(listener);
    // Once removed, the same listener may be registered again, even as the other kind. Without the
    // removal this would be the refused double registration.
    dispatcher().addEventListenerWithFixedPriority(listener, -1);
    step(1.0f / 60, 10);
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(testsupport::nothingLogged(log));
}

}  // namespace
