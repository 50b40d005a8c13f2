/*
 * Presses, drags and flings are injected into 100 × 100 scroll views, and the resulting offsets,
 * clicks and delegate calls are compared with worked values. A touch goes through the director to
 * the view, to a button inside it or to a backdrop beneath it; stepped frames then let the view
 * coast, bounce or animate. Offsets run from view size minus container size, which shows the top
 * of tall content, up to 0. A drag scrolls by what follows the move that passes the 10-unit
 * threshold, so the expected offsets leave out the way up to that move.
 */
#include "engine/widgets/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/ScrollViewDelegate.h"
#include "widgets/WidgetTestFixture.h"

namespace {

using eng::ScrollView;
using eng::Size;
using eng::TouchPhase;
using eng::Vec2;
using widgettest::Backdrop;
using widgettest::PressButton;

class OffsetRecorder : public eng::ScrollViewDelegate {
public:
    // The offset is read from the view inside the call, so the new value must already be in place
    // when the delegate hears of it.
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    std::vector<Vec2> offsets;
};

class ScrollViewTest : public widgettest::WidgetTest {
protected:
    // A 100 × 100 view at the scene's origin over a container of the given size, showing its top-left.
    ScrollView* makeView(Size containerSize,
                         ScrollView::Direction direction = ScrollView::Direction::VERTICAL) {
        ScrollView* view = ScrollView::create(Size(100, 100));
        view->setDirection(direction);
        view->setContainerSize(containerSize);
        // The container's size has to be set before this, as the lowest offset depends on it: for
        // a height of 400 it is 100 - 400 = -300, which brings the container's top edge to the
        // view's top.
        view->setContentOffset(Vec2(0, view->minContainerOffset().y));
        scene_->addChild(view);
        return view;
    }
};

TEST_F(ScrollViewTest, ADragScrollsWithoutTappingWhileATapWithinTheThresholdTaps) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // from a press at (50, 50)
        int clicks;
        float offsetY;  // after the moves, before lifting
        bool moved;
    };
    // Distance counts from the press, not from the previous point: going from {50, 60} to {50, 40}
    // is a step of 20, yet neither point is more than 10 from the start. In the upward drag 70 is
    // the first point past the threshold, so the content follows from there: 110 - 70 = 40, and
    // -300 + 40 = -260.
    const Case cases[] = {
        {"tap", {}, 1, -300, false},
        {"jitter of exactly the threshold", {{50, 60}, {50, 40}, {60, 50}}, 1, -300, false},
        {"drag up: follows the finger from where it passed the threshold",
         {{50, 60}, {50, 70}, {50, 80}, {50, 90}, {50, 110}},
         0,
         -260,
         true},
        {"sideways drag in a vertical view scrolls nothing but is no tap",
         {{60, 50}, {70, 50}, {90, 50}},
         0,
         -300,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Backdrop* backdrop = Backdrop::create();
        scene_->addChild(backdrop);
        ScrollView* view = makeView(Size(100, 400));
        PressButton* button = PressButton::create(view, Size(50, 50));
        // Children of the view go into its container: the button sits in the visible top part of it.
        view->addChild(button);
        // At offset -300 the button covers 25 to 75 across and 20 to 70 up on screen, so the press
        // at (50, 50) lands on it.
        button->setPosition(25, 320);
        ASSERT_EQ(button->getParent(), view->getContainer());

        drag({50, 50}, c.moves, false);
        EXPECT_EQ(view->getTouchesCount(), 1);
        EXPECT_EQ(view->isTouchMoved(), c.moved);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.offsetY);
        frames(12);  // the finger rests, so lifting throws nothing
        touch(TouchPhase::Ended, c.moves.empty() ? Vec2(50, 50) : c.moves.back());
        EXPECT_EQ(button->clicks, c.clicks);
        EXPECT_EQ(view->getTouchesCount(), 0);
        EXPECT_FALSE(view->isTouchMoved());
        // The view swallowed the touch it took: nothing beneath heard it.
        EXPECT_EQ(backdrop->touches, 0);
        // Half a second more would reveal any leftover speed or a late snap to another place.
        frames(30);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.offsetY);
        // The next case builds its own nodes, and a view or backdrop left here could take touches
        // meant for them.
        scene_->removeAllChildren();
    }
}

TEST_F(ScrollViewTest, TouchesItCannotTakeGoToWhatLiesBeneath) {
    struct Case {
        const char* what;
        Vec2 at;
        bool hiddenParent, touchDisabled;
    };
    // The first point is one unit above the view's top edge. The other two are inside the view, so
    // just the hidden parent or the switch can keep the touch from it.
    const Case cases[] = {
        {"outside the view rectangle", {50, 101}, false, false},
        {"an ancestor is hidden", {50, 50}, true, false},
        {"touch switched off", {50, 50}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Added before the view, the backdrop lies beneath it and hears a touch once the view has
        // declined it.
        Backdrop* backdrop = Backdrop::create();
        scene_->addChild(backdrop);
        eng::Node* parent = eng::Node::create();
        scene_->addChild(parent);
        ScrollView* view = ScrollView::create(Size(100, 100));
        view->setContainerSize(Size(100, 400));
        parent->addChild(view);
        parent->setVisible(!c.hiddenParent);
        view->setTouchEnabled(!c.touchDisabled);

        touch(TouchPhase::Began, c.at);
        EXPECT_EQ(view->getTouchesCount(), 0);
        EXPECT_EQ(backdrop->touches, 1);
        touch(TouchPhase::Ended, c.at);
        scene_->removeAllChildren();
    }
}

TEST_F(ScrollViewTest, AViewPutBackIntoTheSceneStillScrollsAndCoasts) {
    // The reference keeps the view alive while it has no parent to hold it.
    eng::RefPtr<ScrollView> view = makeView(Size(100, 5000));
    // Removal with clean-up drops the view's listener and update; entering again brings them back.
    view->removeFromParent();
    scene_->addChild(view.get());
    // The first step, to 40, already passes the threshold, so the content follows from 40 to 140:
    // -4900 + 100 = -4800. Lifting right after the last move leaves speed for the coasting checked
    // below.
    drag({50, 20}, path({50, 20}, {50, 140}, 6));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4800);
    frames(5);
    EXPECT_GT(view->getContentOffset().y, -4800);
}

TEST_F(ScrollViewTest, ATouchThatEndedWhileTheViewWasPausedDoesNotBlockTheNextOne) {
    ScrollView* view = makeView(Size(100, 5000));
    touch(TouchPhase::Began, {50, 50});
    frames(1);
    // Paused views hear nothing: the end of this touch never reaches the view.
    view->pause();
    touch(TouchPhase::Ended, {50, 50});
    frames(1);
    view->resume();
    drag({50, 20}, path({50, 20}, {50, 140}, 6));
    // The usual 100 units of travel show that the press left over from before the pause has no
    // part in the new drag.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -4800);
}

TEST_F(ScrollViewTest, InertiaCarriesOnAfterAFlingAndStopsWhileARestedFingerThrowsNothing) {
    ScrollView* view = makeView(Size(100, 5000));
    // 20 units a frame (1200 units a second) once past the threshold.
    drag({50, 20}, path({50, 20}, {50, 140}, 6));
    const float released = view->getContentOffset().y;
    EXPECT_FLOAT_EQ(released, -4900 + 100);
    frames(1);
    EXPECT_GT(view->getContentOffset().y, released);
    EXPECT_TRUE(view->isScrolling());
    // Four seconds let the fling die out. The long container leaves 4800 units up to the end at 0,
    // so there is ample room to coast.
    frames(240);
    EXPECT_FALSE(view->isScrolling());
    const float rest = view->getContentOffset().y;
    EXPECT_GT(rest - released, 200);
    frames(10);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, rest);

    // A press stops a moving list.
    drag({50, 20}, path({50, 20}, {50, 140}, 6));
    frames(3);
    touch(TouchPhase::Began, {50, 50});
    // Read after the press, so movement in the five frames that follow would show as a difference.
    const float caught = view->getContentOffset().y;
    frames(5);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, caught);
    touch(TouchPhase::Ended, {50, 50});

    // The same drag, held still for 0.2 s before lifting.
    drag({50, 20}, path({50, 20}, {50, 140}, 6), false);
    frames(12);
    touch(TouchPhase::Ended, {50, 140});
    const float held = view->getContentOffset().y;
    frames(30);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, held);
}

TEST_F(ScrollViewTest, PullingPastAnEndBouncesBackOnlyWhenBounceable) {
    for (bool bounceable : {true, false}) {
        SCOPED_TRACE(bounceable ? "bounceable" : "not bounceable");
        ScrollView* view = makeView(Size(100, 400));
        view->setBounceable(bounceable);
        // Pull the top of the content down: past the threshold at 60, then 40 more, felt at half.
        drag({50, 80}, path({50, 80}, {50, 20}, 6), false);
        // With bounce the pull gives -300 - 40 / 2 = -320; without it the offset cannot go below
        // the end at -300.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, bounceable ? -320 : -300);
        frames(12);
        touch(TouchPhase::Ended, {50, 20});
        // The way back has to be over within these 12 frames, 0.2 s after the lift.
        frames(12);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, -300);
        EXPECT_FALSE(view->isScrolling());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AFlingIntoAnEndOvershootsAndComesBackToIt) {
    ScrollView* view = makeView(Size(100, 400));
    // This leaves 60 units to the upper end at 0, less than the 100 the drag covers after passing
    // the threshold, and the finger lifts while still at speed.
    view->setContentOffset(Vec2(0, -60));
    drag({50, 20}, path({50, 20}, {50, 140}, 6));
    float highest = view->getContentOffset().y;
    // The peak is tracked frame by frame because the overshoot is gone again by the end of the
    // loop.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        highest = std::max(highest, view->getContentOffset().y);
    }
    EXPECT_GT(highest, 0);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(ScrollViewTest, DirectionDecidesWhichAxesADragMoves) {
    struct Case {
        ScrollView::Direction direction;
        Vec2 expected;
    };
    // Both axes range from -300 to 0, so starting at -150 keeps the ends out of play. The diagonal
    // path passes the threshold at 70 and goes on to 90, which gives -150 + 20 = -130 on an axis
    // that may move.
    const Case cases[] = {
        {ScrollView::Direction::VERTICAL, {-150, -130}},
        {ScrollView::Direction::HORIZONTAL, {-130, -150}},
        {ScrollView::Direction::BOTH, {-130, -130}},
        {ScrollView::Direction::NONE, {-150, -150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        ScrollView* view = makeView(Size(400, 400), c.direction);
        view->setContentOffset(Vec2(-150, -150));
        drag({50, 50}, path({50, 50}, {90, 90}, 4), false);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.expected.x);
        EXPECT_FLOAT_EQ(view->getContentOffset().y, c.expected.y);
        // Cancelling ends the touch without a lift, so no finger is still down when the next case
        // makes its view.
        touch(TouchPhase::Cancelled, {90, 90});
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, SetContentOffsetTellsTheDelegateOfEveryChangeAndAnimatesOnRequest) {
    ScrollView* view = makeView(Size(100, 400));
    OffsetRecorder recorder;
    view->setDelegate(&recorder);

    view->setContentOffset(Vec2(0, -200));
    ASSERT_EQ(recorder.offsets.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.offsets[0].y, -200);

    recorder.offsets.clear();
    view->setContentOffset(Vec2(0, -100), true);
    // An animated change leaves the offset alone until frames run; the checks after 4 frames catch
    // it between start and target.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -200);
    frames(4);
    EXPECT_GT(view->getContentOffset().y, -200);
    EXPECT_LT(view->getContentOffset().y, -100);
    frames(6);  // 0.167 s in all, past the 0.15 s of the animation
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -100);
    EXPECT_FALSE(view->isScrolling());
    ASSERT_GE(recorder.offsets.size(), 9u);
    EXPECT_FLOAT_EQ(recorder.offsets.back().y, -100);
    // Strictly rising values that end at -100 mean that no position was reported twice and none
    // went past the target.
    for (std::size_t i = 1; i < recorder.offsets.size(); ++i)
        EXPECT_GT(recorder.offsets[i].y, recorder.offsets[i - 1].y);

    // A drag reports each move too.
    recorder.offsets.clear();
    // Of the four moves, 60 is still within the threshold and 70 passes it without scrolling, so
    // 80 and 90 make the two reports.
    drag({50, 50}, path({50, 50}, {50, 90}, 4), false);
    EXPECT_EQ(recorder.offsets.size(), 2u);
    touch(TouchPhase::Cancelled, {50, 90});
    // The recorder is local to this test while the view is still in the scene, so the view must
    // let go of it before it is destroyed.
    view->setDelegate(nullptr);
}

TEST_F(ScrollViewTest, OffsetsOutsideTheBoundsAreClampedWithoutBounce) {
    struct Case {
        const char* what;
        ScrollView::Direction direction;
        Size container;
        Vec2 minimum, asked, clamped;
    };
    // Content smaller than the view has a minimum above its maximum: 100 - 40 = 60 against 0.
    // Vertically the minimum wins, which hangs short content from the top; horizontally the
    // maximum wins, which keeps narrow content at the left. With both axes on, each is clamped by
    // itself: -500 becomes -200 and 20 becomes 0.
    const Case cases[] = {
        {"above the top end", ScrollView::Direction::VERTICAL, {100, 400}, {0, -300}, {0, 50}, {0, 0}},
        {"below the bottom end",
         ScrollView::Direction::VERTICAL,
         {100, 400},
         {0, -300},
         {0, -1000},
         {0, -300}},
        {"short content keeps its top at the view's top",
         ScrollView::Direction::VERTICAL,
         {100, 40},
         {0, 60},
         {0, -20},
         {0, 60}},
        {"narrow content keeps its left at the view's left",
         ScrollView::Direction::HORIZONTAL,
         {40, 100},
         {60, 0},
         {30, 0},
         {0, 0}},
        {"both axes", ScrollView::Direction::BOTH, {300, 300}, {-200, -200}, {-500, 20}, {-200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollView* view = makeView(c.container, c.direction);
        view->setBounceable(false);
        EXPECT_EQ(view->minContainerOffset(), c.minimum);
        EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.clamped);
        view->removeFromParent();
    }
}

}  // namespace
