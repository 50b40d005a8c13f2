// Shared set-up of the scroll and table view tests: a running scene on a fresh director, touches and
// frames injected the way a view delivers them, and a press-able control that follows the list
// protocol (a non-swallowing listener that cancels its press once the touch moves too far).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/CoreTestFixture.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/ScrollView.h"

namespace widgettest {

using eng::TouchPhase;
using eng::Vec2;

// A control inside a scroll view, pressed by a touch that begins on it inside the view's rectangle;
// clicked when that touch ends without having moved further than its distance along either axis.
class PressButton : public eng::Node {
public:
    static PressButton* create(eng::ScrollView* scrollView, eng::Size size) {
        auto* button = eng::createAutoreleased<PressButton>();
        button->scrollView_ = scrollView;
        button->setContentSize(size);
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [button](eng::Touch* t, eng::Event*) { return button->began(t); };
        listener->onTouchMoved = [button](eng::Touch* t, eng::Event*) { button->moved(t); };
        listener->onTouchEnded = [button](eng::Touch*, eng::Event*) {
            if (button->tracking) ++button->clicks;
            button->tracking = false;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   button);
        return button;
    }

    bool tracking = false;
    int clicks = 0;
    float distance = 10;

private:
    bool began(eng::Touch* touch) {
        const Vec2 inParent = getParent()->convertToNodeSpace(touch->getLocation());
        const Vec2 inView = scrollView_->convertToNodeSpace(touch->getLocation());
        const eng::Size view = scrollView_->getViewSize();
        if (!getBoundingBox().containsPoint(inParent) ||
            !eng::Rect(0, 0, view.width, view.height).containsPoint(inView))
            return false;
        start_ = touch->getLocation();
        tracking = true;
        return true;
    }
    void moved(eng::Touch* touch) {
        const Vec2 d = touch->getLocation() - start_;
        if (std::fabs(d.x) > distance || std::fabs(d.y) > distance) tracking = false;
    }

    eng::ScrollView* scrollView_ = nullptr;
    Vec2 start_;
};

// Takes every touch: a stand-in for whatever lies beneath a list (a popup's back, the battle field).
class Backdrop : public eng::Node {
public:
    static Backdrop* create() {
        auto* node = eng::createAutoreleased<Backdrop>();
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [node](eng::Touch*, eng::Event*) { return ++node->touches, true; };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   node);
        return node;
    }
    int touches = 0;
};

// The core tests' fresh director and running scene, with touch helpers.
class WidgetTest : public coretest::CoreTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void frames(int count) { step(kFrame, count); }
    void touch(TouchPhase phase, Vec2 at) { director_->injectTouch(phase, at); }
    // Presses at from, moves through the points (one frame each), and lifts at the last one when asked.
    void drag(Vec2 from, const std::vector<Vec2>& through, bool lift = true) {
        touch(TouchPhase::Began, from);
        for (Vec2 p : through) {
            frames(1);
            touch(TouchPhase::Moved, p);
        }
        if (lift) touch(TouchPhase::Ended, through.empty() ? from : through.back());
    }
    // Evenly spaced points from a (exclusive) to b (inclusive).
    static std::vector<Vec2> path(Vec2 a, Vec2 b, int steps) {
        std::vector<Vec2> points;
        for (int i = 1; i <= steps; ++i)
            points.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
        return points;
    }
};

}  // namespace widgettest
