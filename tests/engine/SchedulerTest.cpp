/*
 * Tests when the scheduler calls per-frame updates and timers: order, timing, pausing, and changes
 * made from inside a running pass. Most tests go through nodes, with the fixture adding LogNodes
 * that write their name to log_ on each update, so the log is the call order. step() advances the
 * director by a given time for one or more frames. The last test drives a Scheduler directly,
 * without nodes, to mix callbacks with plain functions.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/actions/PropertyActions.h"

namespace {

using coretest::CoreTest;
using coretest::Log;
using coretest::LogNode;
using eng::Node;

class SchedulerTest : public CoreTest {
protected:
    // The order of these calls matters: nodes with equal priority run in the order they were
    // scheduled here. A null parent means the scene.
    LogNode* addLogNode(const std::string& name, int priority, Node* parent = nullptr) {
        LogNode* node = LogNode::create(&log_, name);
        (parent ? parent : scene_)->addChild(node);
        node->scheduleUpdateWithPriority(priority);
        return node;
    }
    Log log_;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityWithTiesInSchedulingOrderThenTimers) {
    addLogNode("a", 0);
    addLogNode("b", -5);
    addLogNode("c", 0);
    LogNode* d = addLogNode("d", 3);
    // An interval of 0 fires on each frame. The timer still runs after the updates of all nodes,
    // whatever its own node's priority is.
    d->schedule([this](float) { log_.push_back("timer"); }, 0, "t");
    addLogNode("e", -5);
    step(1.0f / 60);
    EXPECT_EQ(log_, (Log{"b", "e", "a", "c", "d", "timer"}));

    // Scheduling again replaces the priority.
    log_.clear();
    d->scheduleUpdateWithPriority(-10);
    step(1.0f / 60);
    // d appears once, so the second call moved the existing entry instead of adding another.
    EXPECT_EQ(log_, (Log{"d", "b", "e", "a", "c", "timer"}));
}

TEST_F(SchedulerTest, UpdatesGetTheFrameTimeUnclamped) {
    LogNode* node = addLogNode("a", 0);
    step(2.5f);
    EXPECT_FLOAT_EQ(node->lastDt, 2.5f);
}

TEST_F(SchedulerTest, NodeRemovedInsideAnUpdateGetsNoFurtherCallbacks) {
    LogNode* first = addLogNode("first", 0);
    LogNode* sibling = addLogNode("sibling", 1);
    // Without this the removal could free the node, and the test could not tell a skipped update
    // from a dead target.
    sibling->retain();  // kept out of the tree, not freed
    LogNode* self = addLogNode("self", 2);
    addLogNode("kept", 3);
    first->onUpdate = [&](LogNode*) {
        sibling->removeFromParentAndCleanup(false);  // no cleanup: still skipped while out of the tree
    };
    self->onUpdate = [](LogNode* node) {
        node->removeFromParent();
        node->setPosition(1, 1);  // still valid for the rest of its own update
    };
    step(0.1f);
    EXPECT_EQ(log_, (Log{"first", "self", "kept"}));
    log_.clear();
    // The first node's callback runs again and removes a sibling that no longer has a parent,
    // which must do no harm.
    step(0.1f);
    EXPECT_EQ(log_, (Log{"first", "kept"}));
    sibling->release();
}

TEST_F(SchedulerTest, UpdatesScheduledOrUnscheduledDuringAPassTakeEffectAtOnceForRemovalNextFrameForAdding) {
    LogNode* a = addLogNode("a", 0);
    LogNode* b = addLogNode("b", 1);
    LogNode* late = LogNode::create(&log_, "late");
    scene_->addChild(late);
    bool once = true;
    a->onUpdate = [&](LogNode*) {
        // Acts in the first frame only; the later frame then shows the settled order.
        if (!std::exchange(once, false)) return;
        late->scheduleUpdateWithPriority(-1);  // before a, but only from the next frame
        b->unscheduleUpdate();
    };
    step(0.1f);
    // b was due later in the same pass and is dropped at once, while "late" waits although it is
    // now registered.
    EXPECT_EQ(log_, (Log{"a"}));
    log_.clear();
    step(0.1f);
    EXPECT_EQ(log_, (Log{"late", "a"}));
}

TEST_F(SchedulerTest, TimersHonourIntervalRepeatAndDelay) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        int frames;
        std::vector<float> fireTimes;
    };
    // Repeat counts the runs after the first, and a delay replaces the first interval: delay 1
    // with interval 0.5 fires at 1 and 1.5. In the last row 0.35 s holds three whole intervals of
    // 0.1, so the timer runs three times within one frame, each stamped with that frame's time.
    const Case cases[] = {
        {"every interval, forever", 0.5f, eng::Scheduler::kRepeatForever, 0, 0.25f, 8, {0.5f, 1, 1.5f, 2}},
        {"repeat 2 means three runs", 0.5f, 2, 0, 0.25f, 12, {0.5f, 1, 1.5f}},
        {"delay before the first run", 0.5f, 1, 1, 0.25f, 12, {1, 1.5f}},
        {"once after a delay", 0, 0, 0.75f, 0.25f, 12, {0.75f}},
        {"every frame", 0, 2, 0, 0.25f, 12, {0.25f, 0.5f, 0.75f}},
        {"a long frame catches up", 0.1f, eng::Scheduler::kRepeatForever, 0, 0.35f, 1, {0.35f, 0.35f, 0.35f}},
    };
    for (const Case& c : cases) {
        Node* node = addNode();
        float now = 0;
        std::vector<float> fired;
        node->schedule([&](float) { fired.push_back(now); }, c.interval, c.repeat, c.delay, "timer");
        for (int i = 0; i < c.frames; ++i) {
            // Advanced before the step, so a callback records the end time of the frame it runs
            // in.
            now += c.dt;
            step(c.dt);
        }
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(fired.size(), c.fireTimes.size()) << c.what;
        for (std::size_t i = 0; i < fired.size(); ++i)
            EXPECT_NEAR(fired[i], c.fireTimes[i], 1e-4) << c.what << " run " << i;
        // The callback refers to now and fired, which end with this round, so the timer must go
        // before the next round steps again.
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, TimerCanUnscheduleOrReplaceItselfWhileRunning) {
    Node* node = addNode();
    int runs = 0;
    node->schedule(
        [&](float) {
            if (++runs == 2) node->unschedule("t");
        },
        0.1f, "t");
    // Ten intervals fit into this one step, yet only two runs happen.
    step(1.0f);  // a catching-up timer stops as soon as it unschedules itself
    EXPECT_EQ(runs, 2);

    int replaced = 0;
    // The replacement takes the same key as the running timer. It first fires on the next frame,
    // hence 0 after one step and 2 after two more.
    node->schedule([&](float) { node->schedule([&](float) { ++replaced; }, 0, "r"); }, 0, "r");
    step(0.1f);
    EXPECT_EQ(replaced, 0);
    step(0.1f, 2);
    EXPECT_EQ(replaced, 2);
    EXPECT_TRUE(director_->getScheduler()->isScheduled("r", node));
}

TEST_F(SchedulerTest, PausedTargetKeepsItsUpdatesAndTimersUntilResumed) {
    LogNode* node = addLogNode("n", 0);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.5f, "t");
    step(0.25f);
    node->pause();
    step(0.25f, 4);
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(ticks, 0);
    node->resume();
    step(0.25f);
    EXPECT_EQ(log_.size(), 2u);
    // 0.25 s before the pause and 0.25 s after it make up the 0.5 s interval; the four paused
    // frames in between add nothing.
    EXPECT_EQ(ticks, 1);  // the paused frames did not count towards the interval
}

// Pauses or resumes a node and its whole subtree, depth first.
void setSubtreePaused(Node* node, bool paused) {
    paused ? node->pause() : node->resume();
    for (Node* child : node->getChildren())
        setSubtreePaused(child, paused);
}

TEST_F(SchedulerTest, PausingASubtreeHoldsUpdatesAndActionsBelowIt) {
    Node* field = addNode();
    LogNode* enemy = addLogNode("enemy", 0, field);
    LogNode* shot = addLogNode("shot", 0, enemy);
    addLogNode("hud", 0);
    enemy->runAction(eng::MoveBy::create(1, {100, 0}));
    step(0.25f);

    setSubtreePaused(field, true);
    // Something scheduled or run while paused waits too.
    shot->runAction(eng::FadeOut::create(0.5f));
    Node* spawned = addNode(field);
    // Being added under a paused node is not relied on to pause the new one. The resume further
    // down reaches it because it is in the subtree by then.
    spawned->pause();
    spawned->runAction(eng::MoveBy::create(1, {10, 0}));
    log_.clear();
    step(0.25f, 3);
    EXPECT_EQ(log_, (Log{"hud", "hud", "hud"}));
    EXPECT_FLOAT_EQ(enemy->getPositionX(), 25);
    EXPECT_EQ(shot->getOpacity(), 255);

    setSubtreePaused(field, false);
    log_.clear();
    step(0.25f);
    // All three share priority 0, and pausing did not cost the first two their place ahead of
    // "hud".
    EXPECT_EQ(log_, (Log{"enemy", "shot", "hud"}));
    EXPECT_FLOAT_EQ(enemy->getPositionX(), 50);
    // Half of the 0.5 s fade has passed since the resume: 255 * 0.5 is 127.5, shown as 128.
    EXPECT_EQ(shot->getOpacity(), 128);
    EXPECT_FLOAT_EQ(spawned->getPositionX(), 2.5f);
}

TEST(SchedulerEntries, CallbacksAndPlainFunctionsShareOneOrderAndMayReplaceThemselvesMidPass) {
    eng::Scheduler scheduler;
    Log log;
    // Only the addresses are used, as keys; the values are never set or read.
    int targets[4];
    auto plain = [](void* context, float) { static_cast<Log*>(context)->push_back("plain"); };
    scheduler.scheduleUpdate(&targets[0], 1, false, [&](float) { log.push_back("late callback"); });
    scheduler.scheduleUpdate(&targets[1], 0, false, plain, &log);
    // Replaces its own callback while it runs: the running one stays valid to its end.
    scheduler.scheduleUpdate(&targets[2], -1, false, [&, tag = std::string("first")](float) {
        scheduler.scheduleUpdate(&targets[2], 2, false, [&](float) { log.push_back("replacement"); });
        // The tag lives inside the callback that was just replaced, so this read needs the
        // scheduler to keep the old one until it returns.
        log.push_back(tag);
    });
    scheduler.scheduleUpdate(&targets[3], 0, true, [&](float) { log.push_back("paused"); });
    scheduler.update(0.1f);
    // The replacement has priority 2 and would come last in this pass, but as a new entry it waits
    // for the next.
    EXPECT_EQ(log, (Log{"first", "plain", "late callback"}));

    log.clear();
    scheduler.resumeTarget(&targets[3]);
    scheduler.unscheduleUpdate(&targets[1]);
    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"paused", "late callback", "replacement"}));
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targets[1]));

    // Everything unscheduled from inside the pass: the rest of it runs nothing.
    log.clear();
    scheduler.scheduleUpdate(&targets[1], -5, false, [&](float) {
        log.push_back("clears");
        scheduler.unscheduleAll();
    });
    scheduler.update(0.1f);
    // A second pass shows that the clearing callback removed itself too.
    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"clears"}));
}

}  // namespace
