/*
 * Runs engine actions on scene nodes, advances time with the fixture's step, and compares the
 * nodes with values worked out by hand. In each frame the action manager advances the actions of
 * its unpaused targets; composite actions pass time, and any time left over, to their parts. The
 * number of running actions shows whether an action has ended, and counters or logs filled by
 * callbacks show what ran and how often. Many frame lengths are binary fractions such as 0.25,
 * whose sums are exact in float, so an end falls on the intended frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/PropertyActions.h"

namespace {

using coretest::CoreTest;
using coretest::Log;
using coretest::LogNode;
using eng::Action;
using eng::Node;
using eng::Vec2;

// Gives every test the same actor, whose values lie away from the usual defaults. An action that
// starts from a default and not from the node's current state then misses its expected numbers.
class ActionTest : public CoreTest {
protected:
    // A node in the scene at (10, 10), scale 1, rotation 350, opacity 200, grey.
    Node* addActor() {
        Node* node = addNode();
        node->setPosition(10, 10);
        // Just below a full turn, so that the short way to 10 degrees leads up through 360 and
        // ends at 370.
        node->setRotation(350);
        node->setOpacity(200);
        node->setColor({100, 100, 100});
        return node;
    }
};

// An interval action that reports each progress it is updated with.
class Probe : public eng::ActionInterval {
public:
    // The new object is handed to the autorelease pool, so the caller owns no reference and must
    // run or retain the probe before the pool drains.
    static Probe* create(float duration, std::function<void(float)> onUpdate) {
        auto* probe = new Probe(duration, std::move(onUpdate));
        probe->autorelease();
        return probe;
    }
    // The copy gets its own copy of the callback, but variables the callback captured by reference
    // are still shared with the original.
    Probe* clone() const override { return create(getDuration(), onUpdate_); }
    void update(float t) override { onUpdate_(t); }

private:
    Probe(float duration, std::function<void(float)> onUpdate)
        : ActionInterval(duration), onUpdate_(std::move(onUpdate)) {}
    std::function<void(float)> onUpdate_;
};

// The small tolerance absorbs float rounding from moves added up over many frames.
void expectPosition(const Node* node, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(node->getPositionX(), expected.x, 1e-3) << what;
    EXPECT_NEAR(node->getPositionY(), expected.y, 1e-3) << what;
}

// Each action lasts one second and gets four frames of 0.25 s. It must still be running after the
// third and be gone after the fourth, with its end state reached in full, so ending early, ending
// late and stopping short all fail.
TEST_F(ActionTest, EveryIntervalActionReachesItsEndStateExactlyAtItsDuration) {
    using Check = std::function<void(const Node*, const std::string&)>;
    // The helpers capture by value, because the checks they return are called long after the
    // helper's own parameters are gone.
    auto at = [](Vec2 p) -> Check {
        return [p](const Node* n, const std::string& w) { expectPosition(n, p, w); };
    };
    auto scale = [](float x, float y) -> Check {
        return [x, y](const Node* n, const std::string& w) {
            EXPECT_FLOAT_EQ(n->getScaleX(), x) << w;
            EXPECT_FLOAT_EQ(n->getScaleY(), y) << w;
        };
    };
    auto rotation = [](float degrees) -> Check {
        return [degrees](const Node* n, const std::string& w) {
            EXPECT_FLOAT_EQ(n->getRotation(), degrees) << w;
        };
    };
    auto opacity = [](int value) -> Check {
        return [value](const Node* n, const std::string& w) { EXPECT_EQ(n->getOpacity(), value) << w; };
    };
    auto color = [](eng::Color3B c) -> Check {
        return [c](const Node* n, const std::string& w) { EXPECT_EQ(n->getColor(), c) << w; };
    };
    struct Case {
        const char* what;
        // A factory, so that each case creates its action when its turn comes and not while the
        // table is built.
        std::function<Action*()> make;
        Check afterQuarter, atEnd;
    };
    // Fades start from the current opacity: FadeIn goes from 200 to 255 and rounds 213.75 to 214.
    // TintBy clamps its target before it interpolates: green aims at 0 and not at -100, so a
    // quarter of the way is 75 and not 50.
    const Case cases[] = {
        {"MoveTo",
         [] {
             return eng::MoveTo::create(1, {50, -10});
         },
         at({20, 5}), at({50, -10})},
        {"MoveBy",
         [] {
             return eng::MoveBy::create(1, {40, -20});
         },
         at({20, 5}), at({50, -10})},
        // Two hops: a quarter of the way is the top of the first one.
        {"JumpTo",
         [] {
             // The height is 4 * 30 * f * (1 - f), with f the fraction of the current hop. With
             // two hops, a quarter of the time is f = 0.5, so the node is at 10 + 30 = 40.
             return eng::JumpTo::create(1, {50, 10}, 30, 2);
         },
         at({20, 40}), at({50, 10})},
        {"JumpBy",
         [] {
             // With a single hop f is 0.25, which gives 4 * 30 * 0.25 * 0.75 = 22.5 above the
             // start at 10.
             return eng::JumpBy::create(1, {40, 0}, 30, 1);
         },
         at({20, 32.5f}), at({50, 10})},
        {"ScaleTo", [] { return eng::ScaleTo::create(1, 3); }, scale(1.5f, 1.5f), scale(3, 3)},
        {"ScaleBy", [] { return eng::ScaleBy::create(1, 2, 4); }, scale(1.25f, 1.75f), scale(2, 4)},
        {"RotateTo the short way", [] { return eng::RotateTo::create(1, 10); }, rotation(355), rotation(370)},
        {"RotateBy", [] { return eng::RotateBy::create(1, -90); }, rotation(327.5f), rotation(260)},
        {"FadeIn", [] { return eng::FadeIn::create(1); }, opacity(214), opacity(255)},
        {"FadeOut", [] { return eng::FadeOut::create(1); }, opacity(150), opacity(0)},
        {"FadeTo", [] { return eng::FadeTo::create(1, 100); }, opacity(175), opacity(100)},
        {"TintTo",
         [] {
             return eng::TintTo::create(1, {200, 0, 100});
         },
         color({125, 75, 100}), color({200, 0, 100})},
        {"TintBy clamps", [] { return eng::TintBy::create(1, 100, -200, 0); }, color({125, 75, 100}),
         color({200, 0, 100})},
        {"DelayTime", [] { return eng::DelayTime::create(1); }, at({10, 10}), at({10, 10})},
        {"EaseIn rate 2",
         [] {
             // Easing in raises progress to the power of the rate: 0.25 squared is 0.0625, so x
             // has moved 2.5 of its 40.
             return eng::EaseIn::create(eng::MoveBy::create(1, {40, -20}), 2);
         },
         at({12.5f, 8.75f}), at({50, -10})},
        {"EaseOut rate 2",
         [] {
             // Easing out uses the inverse power: the square root of 0.25 is 0.5, so half the way
             // is done after a quarter of the time.
             return eng::EaseOut::create(eng::MoveBy::create(1, {40, -20}), 2);
         },
         at({30, 0}), at({50, -10})},
    };
    for (const Case& c : cases) {
        Node* node = addActor();
        node->runAction(c.make());
        step(0.25f);
        c.afterQuarter(node, std::string(c.what) + " after a quarter");
        step(0.25f, 2);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << c.what << " ended early";
        step(0.25f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.what << " did not end at its duration";
        c.atEnd(node, std::string(c.what) + " at the end");
        node->removeFromParent();
    }
}

// Two actions given to one node run side by side, not one after the other, so both take effect in
// the first frame. The three frames after Show would expose a callback that fired again.
TEST_F(ActionTest, InstantActionsActOnceInTheFrameTheyRun) {
    Node* node = addActor();
    int calls = 0;
    node->runAction(eng::Hide::create());
    node->runAction(eng::CallFunc::create([&] { ++calls; }));
    step(0.1f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(eng::Show::create());
    step(0.1f, 3);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, RemoveSelfTakesTheTargetOutAndItGetsNoFurtherCallbacks) {
    Log log;
    LogNode* node = LogNode::create(&log, "n");
    scene_->addChild(node);
    node->scheduleUpdate();
    // The delay ends in the second frame and the removal follows in that same frame. Removal stops
    // the node's actions, so the last callback must stay silent although it needs no time of its
    // own.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::RemoveSelf::create(),
                                          eng::CallFunc::create([&] { log.push_back("after removal"); })));
    // The parent gives up its reference on removal; this one keeps the node alive for the checks
    // below and is balanced by the release at the end.
    node->retain();
    step(0.25f, 2);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(0.25f, 2);
    // One entry for each of the first two frames. The two frames after the removal add nothing.
    EXPECT_EQ(log, (Log{"n", "n"}));
    node->release();
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeToItsNextStep) {
    Node* node = addActor();
    node->runAction(eng::Sequence::create(eng::MoveBy::create(1, {10, 0}), eng::MoveBy::create(1, {0, 10})));
    // The first move uses one second of the frame, and the remaining 0.5 s brings the second move
    // halfway, to y = 15.
    step(1.5f);
    expectPosition(node, {20, 15}, "after one long frame");
    step(0.5f);
    expectPosition(node, {20, 20}, "at the end");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ACountdownOfOneSecondStepsDoesNotDriftOverLongFrames) {
    Node* node = addActor();
    int ticks = 0;
    std::vector<Action*> steps;
    for (int i = 0; i < 20; ++i) {
        steps.push_back(eng::DelayTime::create(1));
        steps.push_back(eng::CallFunc::create([&] { ++ticks; }));
    }
    node->runAction(eng::Sequence::createWithVector(steps));
    // The count is the whole part of frame * 2.5: after three frames 7.5 s have passed, so 7
    // ticks. Dropped remainders would make the countdown fall further behind with each frame.
    const std::pair<int, int> expected[] = {{1, 2}, {2, 5}, {3, 7}, {4, 10}, {7, 17}, {8, 20}};
    int frames = 0;
    for (const auto& [frame, count] : expected) {
        // The frame counter carries over between rows, so each row steps only the frames still
        // missing.
        for (; frames < frame; ++frames)
            step(2.5f);
        EXPECT_EQ(ticks, count) << "after " << frame << " frames of 2.5 s";
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnRunsTogetherAndEndsWithItsLongestAction) {
    Node* node = addActor();
    // The spawn lasts as long as its one-second move, not its half-second fade. After 1.5 s in
    // total the next step has therefore had 0.5 s and y is 15; counting from the end of the fade
    // would give 20.
    node->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::MoveBy::create(1, {10, 0}), eng::FadeOut::create(0.5f)),
                              eng::MoveBy::create(1, {0, 10})));
    step(0.25f);
    EXPECT_EQ(node->getOpacity(), 100);
    step(1.25f);
    EXPECT_EQ(node->getOpacity(), 0);
    expectPosition(node, {20, 15}, "spawn's leftover reaches the next step");
}

TEST_F(ActionTest, FloatUpNumberEndsRisenHalfSizedFadedAndHidden) {
    Node* label = addActor();
    label->setScale(0);
    label->setOpacity(255);
    // All three branches fill the same second: 1, then 0.15 + 0.15 + 0.7, then 0.15 + 0.85. Hide
    // waits for the whole spawn, so a change to one duration also moves the moment the label
    // disappears.
    label->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::MoveBy::create(1, {0, 50}),
            eng::Sequence::create(eng::ScaleTo::create(0.15f, 1), eng::DelayTime::create(0.15f),
                                  eng::ScaleTo::create(0.7f, 0.5f)),
            eng::Sequence::create(eng::DelayTime::create(0.15f), eng::FadeOut::create(0.85f))),
        eng::Hide::create()));
    // At this moment the growth has just finished and the fade is just about to begin, hence full
    // scale and full opacity together.
    step(0.15f);
    EXPECT_FLOAT_EQ(label->getScale(), 1);
    EXPECT_EQ(label->getOpacity(), 255);
    // The total is 1.15 s, well past the end, so rounding in the 1/60 steps can't leave the last
    // action unfinished.
    step(1.0f / 60, 60);
    expectPosition(label, {10, 60}, "risen");
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(ActionTest, RepeatRunsItsCountAndRepeatForeverNeverEnds) {
    Node* node = addActor();
    int calls = 0;
    auto tick = [&] { return eng::CallFunc::create([&] { ++calls; }); };
    node->runAction(eng::Repeat::create(eng::Sequence::create(eng::DelayTime::create(0.5f), tick()), 3));
    // Five frames make 1.25 s, enough for two runs of 0.5 s. The sixth completes the third run,
    // and the repeat ends in that frame.
    step(0.25f, 5);
    EXPECT_EQ(calls, 2);
    step(0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    calls = 0;
    node->runAction(eng::Repeat::create(eng::Sequence::create(eng::DelayTime::create(0.5f), tick()), 3));
    // Ten seconds would hold twenty runs, so the count and not the time has to stop the loop.
    step(10);
    EXPECT_EQ(calls, 3) << "a long frame still stops at the count";

    // Relative moves repeat from where the last run ended; leftover time carries into the next run.
    node->runAction(eng::Repeat::create(eng::MoveBy::create(1, {10, 0}), 2));
    step(1.5f);
    expectPosition(node, {25, 10}, "repeated move");

    calls = 0;
    node->stopAllActions();
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(0.5f), tick())));
    // The first 1.25 s contain two runs and leave 0.25 s; with the next 1.25 s that makes 2.5 s
    // and five runs in total.
    step(1.25f);
    EXPECT_EQ(calls, 2);
    step(1.25f);
    EXPECT_EQ(calls, 5);

    // Something that takes no time repeats once per frame, not endlessly within one.
    node->stopAllActions();
    calls = 0;
    // With a duration of zero no time is ever used up, so a loop that ran until the frame's time
    // was spent would never return.
    node->runAction(eng::RepeatForever::create(tick()));
    step(0.1f, 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ClonesRunIndependently) {
    Node* a = addActor();
    Node* b = addActor();
    int calls = 0;
    // The strong reference keeps the original available for cloning, whatever the manager does
    // with its own.
    eng::RefPtr<Action> original =
        eng::Sequence::create(eng::MoveBy::create(1, {10, 0}), eng::CallFunc::create([&] { ++calls; }));
    a->runAction(original.get());
    step(0.5f);
    b->runAction(original->clone());  // a copy of a half-run action starts from its beginning
    step(0.25f);
    // The original has run 0.75 s and stops at 17.5, before its callback. The clone began half a
    // second later and finishes, so the single call counted below is its own.
    a->stopAllActions();
    step(1);
    expectPosition(a, {17.5f, 10}, "stopped original");
    expectPosition(b, {20, 10}, "clone");
    EXPECT_EQ(calls, 1);

    // Clones of composite actions keep their parameters.
    Node* c = addActor();
    c->runAction(eng::Repeat::create(eng::EaseIn::create(eng::MoveBy::create(1, {8, 0}), 3), 2)->clone());
    // Rate 3 at half time gives 0.5 * 0.5 * 0.5 = 0.125, which is 1 of the 8 units. By 2 s both
    // runs are done and x is 10 + 16 = 26.
    step(0.5f);
    expectPosition(c, {11, 10}, "eased clone at half time");
    step(1.5f);
    expectPosition(c, {26, 10}, "repeated clone at the end");
    EXPECT_EQ(c->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatedSequenceKeepsItsPartsTimeAcrossFramesPausesAndRestarts) {
    Node* node = addActor();
    // These pointers are kept to read the parts' own clocks while the sequence runs, which works
    // only because the sequence uses the very objects it is given.
    eng::ActionInterval* out = eng::MoveBy::create(1, {10, 0});
    eng::ActionInterval* back = eng::MoveBy::create(1, {-10, 0});
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(out, back)));
    struct Checkpoint {
        float dt;
        bool pausedFor;
        // In the fourth row "out" has run 1.25 s, so its extra 0.25 s has gone to "back" and x is
        // 20 - 2.5 = 17.5. In the sixth, "back" has run over by 0.25 s and "out" has restarted
        // with that time, while "back" keeps its old value until its next start.
        float x, outElapsed, backElapsed;
    };
    // A finished part keeps the time it ran over; that leftover goes on to the next part.
    const Checkpoint checkpoints[] = {
        {0.25f, false, 12.5f, 0.25f, 0},    {0.25f, true, 12.5f, 0.25f, 0},
        {0.5f, false, 17.5f, 0.75f, 0},     {0.5f, false, 17.5f, 1.25f, 0.25f},
        {0.5f, false, 12.5f, 1.25f, 0.75f}, {0.5f, false, 12.5f, 0.25f, 1.25f},
        {0.25f, false, 15, 0.5f, 1.25f},
    };
    int index = 0;
    for (const Checkpoint& c : checkpoints) {
        // The step's time still passes for the rest of the scene, but the paused node must show
        // the same position and clocks as in the row before.
        if (c.pausedFor) node->pause();
        step(c.dt);
        if (c.pausedFor) node->resume();
        const std::string what = "checkpoint " + std::to_string(index++);
        expectPosition(node, {c.x, 10}, what);
        EXPECT_FLOAT_EQ(out->getElapsed(), c.outElapsed) << what;
        EXPECT_FLOAT_EQ(back->getElapsed(), c.backElapsed) << what;
    }
}

TEST_F(ActionTest, PartThatStopsItsRepeatFromItsUpdateEndsItThere) {
    Node* node = addActor();
    std::vector<float> seen;
    node->runAction(
        eng::RepeatForever::create(eng::Sequence::create(Probe::create(1,
                                                                       [&](float t) {
                                                                           seen.push_back(t);
                                                                           if (t >= 0.5f)
                                                                               node->stopAllActions();
                                                                       }),
                                                         eng::MoveBy::create(1, {10, 0}))));
    // The six frames cover 1.5 s. If the sequence went on after being stopped, the probe would
    // also report 0.75 and 1, and the move would shift the node.
    step(0.25f, 6);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    expectPosition(node, {10, 10}, "the move never started");
}

TEST_F(ActionTest, ManagerStopsByTagAndTarget) {
    Node* node = addActor();
    Node* other = addActor();
    auto tagged = [](int tag) {
        Action* action = eng::MoveBy::create(1, {10, 0});
        action->setTag(tag);
        return action;
    };
    node->runAction(tagged(1));
    node->runAction(tagged(2));
    node->runAction(tagged(1));
    other->runAction(tagged(1));
    EXPECT_EQ(node->getActionByTag(2)->getTag(), 2);
    EXPECT_EQ(node->getActionByTag(3), nullptr);

    // Stopping by tag removes a single match, so three actions become two. The "all" variant then
    // takes the other one with tag 1 and leaves tag 2. The second node carries the same tag and
    // must not be affected.
    node->stopActionByTag(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAllActionsByTag(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    node->stopAction(node->getActionByTag(2));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    auto* manager = director_->getActionManager();
    manager->removeAllActionsFromTarget(other);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PausedTargetHoldsItsActionsUntilResumed) {
    Node* node = addActor();
    node->runAction(eng::MoveBy::create(1, {10, 0}));
    step(0.25f);
    node->pause();
    // The pause lasts a full second, as long as the whole move. If time were saved up for later,
    // the node would jump to its end on resuming and not go on to 15.
    step(0.25f, 4);
    expectPosition(node, {12.5f, 10}, "paused");
    node->resume();
    step(0.25f);
    expectPosition(node, {15, 10}, "resumed");
}

TEST_F(ActionTest, NodeMadeWhereAFreedOneLivedRunsItsActions) {
    // Freed nodes' entries are compacted lazily; a new node at a reused address must not inherit them.
    for (int i = 0; i < 200; ++i) {
        Node* old = addActor();
        old->runAction(eng::MoveBy::create(1, {1, 0}));
        old->removeFromParent();
        // Draining releases the references still held by the pool, so the old node's memory can be
        // handed out again for the next one. Whether that happens is up to the allocator, hence
        // the many rounds.
        eng::AutoreleasePool::current().drain();
        Node* fresh = addActor();
        fresh->runAction(eng::MoveBy::create(1, {10, 0}));
        step(0.5f);
        // Half of the ten-unit move gives 15. An inherited one-unit move would add to that.
        ASSERT_FLOAT_EQ(fresh->getPositionX(), 15) << "round " << i;
        fresh->removeFromParent();
    }
}

TEST_F(ActionTest, ChangesFromInsideAStepAreSafe) {
    Node* node = addActor();
    bool ranOn = false;
    // An action run from a callback starts with the next frame.
    node->runAction(eng::CallFunc::create([&] { node->runAction(eng::MoveBy::create(1, {10, 0})); }));
    step(0.5f);
    expectPosition(node, {10, 10}, "not yet");
    step(0.5f);
    expectPosition(node, {15, 10}, "started");

    // A callback that stops its own sequence ends it there.
    node->stopAllActions();
    // Both callbacks take no time and would run in the same frame, so the sequence has to notice
    // between its parts that it was stopped.
    node->runAction(eng::Sequence::create(eng::CallFunc::create([&] { node->stopAllActions(); }),
                                          eng::CallFunc::create([&] { ranOn = true; })));
    step(0.1f);
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A node removed and freed by another node's action: its own actions are dropped, not stepped.
    Node* victim = addActor();
    // The drain frees the victim in the middle of the manager's pass over its targets. From then
    // on the pointer must not be used, so the final check asks about the other node.
    node->runAction(eng::CallFunc::create([&] {
        victim->removeFromParent();
        eng::AutoreleasePool::current().drain();
    }));
    victim->runAction(eng::MoveBy::create(1, {1, 1}));
    // The second frame makes the manager go through its targets once more after the victim's entry
    // was dropped.
    step(0.1f, 2);
    EXPECT_EQ(director_->getActionManager()->getNumberOfRunningActionsInTarget(node), 0u);
}

}  // namespace
