/*
 * Injects touches, keys and text through the director and checks which listeners hear them, in
 * what order, and how long a touch stays with those that took it. Most listeners append short
 * entries to the shared log_, which is compared as a whole, so an extra call fails a test as
 * surely as a missing one. Injection is synchronous: the log is checked right after it, without
 * running a frame. Nearly all listeners are bound to nodes and ranked by draw order; one test
 * mixes in fixed priorities.
 */
#include "engine/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/events/Event.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/events/EventListenerTouchOneByOne.h"

namespace {

using coretest::CoreTest;
using coretest::Log;
using eng::EventListenerTouchOneByOne;
using eng::Node;
using eng::TouchPhase;
using eng::Vec2;

// Handlers capture this and write to log_, a member, so the log is still there while TearDown()
// takes the scene apart.
class EventDispatcherTest : public CoreTest {
protected:
    eng::EventDispatcher* dispatcher() { return director_->getEventDispatcher(); }

    // A listener that logs "<name>:<phase>" and takes the touch when `takes` says so.
    EventListenerTouchOneByOne* makeListener(const std::string& name, bool takes, bool swallows) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // name and takes are captured by value because the parameters are gone by the time a touch
        // arrives. The returned value decides whether this listener hears the later phases of the
        // touch.
        listener->onTouchBegan = [this, name, takes](eng::Touch*, eng::Event*) {
            log_.push_back(name + ":began");
            return takes;
        };
        listener->onTouchMoved = [this, name](eng::Touch*, eng::Event*) { log_.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](eng::Touch*, eng::Event*) { log_.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](eng::Touch*, eng::Event*) {
            log_.push_back(name + ":cancelled");
        };
        return listener;
    }
    // The listener is returned so that a test can replace single handlers after registration; a
    // replacement logs nothing unless it does so itself.
    EventListenerTouchOneByOne* listenOn(Node* node, const std::string& name, bool takes = true,
                                         bool swallows = true) {
        auto* listener = makeListener(name, takes, swallows);
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    // There is no moved phase, so a listener that takes the tap logs began and ended, and one that
    // declines logs began alone.
    void tap(Vec2 at = {10, 10}) {
        director_->injectTouch(TouchPhase::Began, at);
        director_->injectTouch(TouchPhase::Ended, at);
    }
    Log log_;
};

TEST_F(EventDispatcherTest, TopmostInDrawOrderHearsFirstWithFixedPrioritiesAroundTheTree) {
    Node* back = addNode(nullptr, -1);
    Node* front = addNode(nullptr, 5);
    Node* middle = addNode();
    Node* behindMiddle = addNode(middle, -1);  // drawn before its parent
    Node* onMiddle = addNode(middle, 0);
    Node* tieFirst = addNode(nullptr, 5);  // same z as front, added later: drawn above it
    // Each listener here declines, so nothing is swallowed and one touch shows the whole order.
    listenOn(back, "back", false);
    listenOn(front, "front", false);
    listenOn(middle, "middle", false);
    listenOn(behindMiddle, "behindMiddle", false);
    listenOn(onMiddle, "onMiddle", false);
    listenOn(tieFirst, "tie", false);
    listenOn(scene_, "scene", false);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("after", false, true), 10);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("first", false, true), -20);
    dispatcher()->addEventListenerWithFixedPriority(makeListener("second", false, true), -1);

    // The tree in draw order is back, scene, behindMiddle, middle, onMiddle, front, tie, and the
    // touch goes through it backwards. A child with negative z is drawn before its parent, which
    // puts back below the scene itself. Fixed priorities below zero come before the tree in
    // ascending order, -20 then -1, and the positive 10 comes after it.
    director_->injectTouch(TouchPhase::Began, {1, 1});
    EXPECT_EQ(log_, (Log{"first:began", "second:began", "tie:began", "front:began", "onMiddle:began",
                         "middle:began", "behindMiddle:began", "scene:began", "back:began", "after:began"}));
}

TEST_F(EventDispatcherTest, SwallowingTakerStopsTheTouchAndAloneGetsMovedAndEnded) {
    listenOn(addNode(nullptr, 0), "low");
    listenOn(addNode(nullptr, 1), "declines", false);
    listenOn(addNode(nullptr, 2), "sharer", true, false);  // takes without swallowing
    listenOn(addNode(nullptr, 3), "top", false);
    listenOn(addNode(nullptr, 1), "taker", true, true);  // above "declines" (same z, later)
    // The touch passes top, which declines, and sharer, which takes it but lets it go on, and
    // stops at taker. declines and low therefore hear nothing, and top gets no moved or ended
    // because it did not take the touch.
    director_->injectTouch(TouchPhase::Began, {5, 5});
    director_->injectTouch(TouchPhase::Moved, {6, 6});
    director_->injectTouch(TouchPhase::Ended, {7, 7});
    EXPECT_EQ(log_, (Log{"top:began", "sharer:began", "taker:began", "sharer:moved", "taker:moved",
                         "sharer:ended", "taker:ended"}));

    // After the end, a stray move reaches nobody.
    log_.clear();
    director_->injectTouch(TouchPhase::Moved, {8, 8});
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(dispatcher()->isTouchClaimed());
}

TEST_F(EventDispatcherTest, TouchCarriesDesignLocationsAndTheListenersNode) {
    Node* node = addNode();
    auto* listener = listenOn(node, "n");
    std::vector<Vec2> seen;
    Node* target = nullptr;
    // Replaces the logging handler from listenOn(); it must still return true, or the move below
    // would not be delivered.
    listener->onTouchBegan = [&](eng::Touch* touch, eng::Event* event) {
        seen.push_back(touch->getLocation());
        target = event->getCurrentTarget();
        return true;
    };
    listener->onTouchMoved = [&](eng::Touch* touch, eng::Event*) {
        seen.push_back(touch->getDelta());
        seen.push_back(touch->getStartLocation());
    };
    director_->injectTouch(TouchPhase::Began, {375, 667});
    // The delta is measured from the previous point, (380 - 375, 660 - 667) = (5, -7), while the
    // start location still gives the point of Began.
    director_->injectTouch(TouchPhase::Moved, {380, 660});
    EXPECT_EQ(target, node);
    EXPECT_EQ(seen, (std::vector<Vec2>{{375, 667}, {5, -7}, {375, 667}}));
}

TEST_F(EventDispatcherTest, ListenersRemovedOrAddedDuringDispatch) {
    Node* top = addNode(nullptr, 2);
    Node* middle = addNode(nullptr, 1);
    Node* bottom = addNode(nullptr, 0);
    auto* topListener = listenOn(top, "top", false);
    auto* middleListener = listenOn(middle, "middle", false);
    listenOn(bottom, "bottom", false);
    // The local pointers are captured by reference, which works because both taps run before they
    // go out of scope.
    topListener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        log_.push_back("top:began");
        dispatcher()->removeEventListener(middleListener);  // a lower listener goes: it is not called
        // The next line still uses this handler's captures, so the handler has to survive the
        // removal of its own listener.
        dispatcher()->removeEventListener(topListener);     // and so can the one that is running
        listenOn(addNode(nullptr, 9), "added", false);      // new listeners wait for the next touch
        return false;
    };
    tap();
    EXPECT_EQ(log_, (Log{"top:began", "bottom:began"}));
    log_.clear();
    // added, now registered at z 9, is heard ahead of bottom, while the two removed listeners stay
    // gone.
    tap();
    EXPECT_EQ(log_, (Log{"added:began", "bottom:began"}));
}

TEST_F(EventDispatcherTest, NodeRemovedDuringDispatchIsNotCalled) {
    Node* top = addNode(nullptr, 1);
    Node* below = addNode(nullptr, 0);
    auto* listener = listenOn(top, "top", false);
    listenOn(below, "below");
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        // below would take the tap and log both phases if it were reached, so an empty log shows
        // that its removal counts at once.
        below->removeFromParent();
        return false;
    };
    tap();
    EXPECT_TRUE(log_.empty());
}

TEST_F(EventDispatcherTest, PausedAndRemovedTargetsAreSkippedHiddenOnesAreNot) {
    Node* paused = addNode(nullptr, 3);
    Node* hidden = addNode(nullptr, 2);
    Node* detached = addNode(nullptr, 1);
    listenOn(paused, "paused");
    listenOn(hidden, "hidden", false);
    listenOn(detached, "detached");
    listenOn(addNode(), "base", false);
    // paused and detached would take and swallow the tap if they were reached, so hearing hidden
    // and base proves that both were passed over.
    paused->pause();
    hidden->setVisible(false);
    // Keeps the node alive once its parent lets go of it; the release() at the end of the test
    // matches this.
    detached->retain();
    detached->removeFromParentAndCleanup(false);  // its listener stays registered but out of the scene
    tap();
    EXPECT_EQ(log_, (Log{"hidden:began", "base:began"}));

    log_.clear();
    // Back in play at z 3, the node takes and swallows the tap, so hidden and base hear nothing
    // this time.
    paused->resume();
    tap();
    EXPECT_EQ(log_, (Log{"paused:began", "paused:ended"}));
    detached->release();
}

TEST_F(EventDispatcherTest, TakerPausedOrRemovedMidTouchHearsNoMore) {
    Node* node = addNode();
    listenOn(node, "n");
    director_->injectTouch(TouchPhase::Began, {1, 1});
    // A pause holds back phases but does not give up the touch. The move to (2, 2) is lost, not
    // queued, and the one after resume() is the single "n:moved". Removing the node then drops the
    // ended phase.
    node->pause();
    director_->injectTouch(TouchPhase::Moved, {2, 2});
    node->resume();
    director_->injectTouch(TouchPhase::Moved, {3, 3});
    node->removeFromParent();
    director_->injectTouch(TouchPhase::Ended, {3, 3});
    EXPECT_EQ(log_, (Log{"n:began", "n:moved"}));
}

TEST_F(EventDispatcherTest, KeyboardListenersGetPressedAndReleasedWithTheBackKeyAsSix) {
    EXPECT_EQ(static_cast<int>(eng::KeyCode::KEY_BACK), 6);
    Node* node = addNode();
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [&](eng::KeyCode key, eng::Event*) {
        log_.push_back("pressed " + std::to_string(static_cast<int>(key)));
    };
    keys->onKeyReleased = [&](eng::KeyCode key, eng::Event*) {
        log_.push_back("released " + std::to_string(static_cast<int>(key)));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, node);
    director_->injectKey(eng::KeyCode::KEY_BACK, true);
    director_->injectKey(eng::KeyCode::KEY_BACK, false);
    node->pause();
    // Sent to a paused node and dropped, so the log holds one "released 6" and not two.
    director_->injectKey(eng::KeyCode::KEY_BACK, false);
    EXPECT_EQ(log_, (Log{"pressed 6", "released 6"}));
}

TEST_F(EventDispatcherTest, TextAndCompositionReachTextListenersTopmostFirstUntilOneStopsThem) {
    Node* back = addNode();
    Node* front = addNode();
    auto listen = [&](Node* node, const std::string& name, bool stops) {
        auto* listener = eng::EventListenerTextInput::create();
        listener->onTextInput = [this, name, stops](const std::string& text, eng::Event* event) {
            log_.push_back(name + " text " + text);
            // The stop comes after the entry is logged, so the listener that stops the event still
            // appears in the log.
            if (stops) event->stopPropagation();
        };
        listener->onTextComposition = [this, name](const std::string& text, int cursor, eng::Event*) {
            log_.push_back(name + " composing " + text + " " + std::to_string(cursor));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    };
    listen(back, "back", false);
    listen(front, "front", false);
    // back and front have the same z, so front, added later, is topmost and is asked first.
    // Neither stops the event, so both hear it.
    director_->injectTextComposition("한", 1);
    director_->injectText("한글");
    EXPECT_EQ(log_,
              (Log{"front composing 한 1", "back composing 한 1", "front text 한글", "back text 한글"}));

    log_.clear();
    // Added last at the same z, so it is topmost. front is not paused, and its silence shows that
    // stopPropagation() worked.
    listen(addNode(), "stopper", true);
    back->pause();
    director_->injectText("a");
    EXPECT_EQ(log_, (Log{"stopper text a"}));
}

// A handler that replaces itself (its captures die with the old function) must finish safely.
TEST_F(EventDispatcherTest, HandlersMayReplaceThemselvesWhileRunning) {
    Node* node = addNode();
    auto* listener = EventListenerTouchOneByOne::create();
    const std::string name = "first handler with a capture too long for small storage";
    listener->onTouchBegan = [this, listener, name](eng::Touch*, eng::Event*) {
        // This assignment destroys the function stored in the listener, yet name, a capture of
        // that function, is read on the next line. The dispatcher therefore has to run something
        // that outlives the assignment, such as a copy. The long string owns heap memory, so a
        // stale read would not go unnoticed as easily as with a short one.
        listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return false; };
        log_.push_back(name);
        return true;
    };
    listener->onTouchEnded = [this, listener, name](eng::Touch*, eng::Event*) {
        listener->onTouchEnded = nullptr;
        log_.push_back(name + " ended");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    tap();
    // Adds nothing to the log: the new began handler declines without logging, and onTouchEnded is
    // null by now.
    tap();
    EXPECT_EQ(log_, (Log{name, name + " ended"}));
}

}  // namespace
