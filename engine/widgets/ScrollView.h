// A view rectangle onto a larger container that a finger drags, with a move threshold, inertia, bounce at
// the ends and clipping of the container's drawing to the rectangle.
//
// Touches: the view's listener sits at its own scene-graph priority, so controls inside the container are
// asked first. Such controls must not swallow the touch (a button bound to the view registers a
// non-swallowing listener); the view then takes the same touch if it began inside the rectangle, swallows
// it, and both hear its moves. Once the touch moves further than the threshold along either axis
// (isTouchMoved()), the view scrolls and the controls cancel their presses, so a drag never ends in a
// click while a tap within the threshold does.
#pragma once

#include <deque>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace eng {

class Event;
class EventListenerTouchOneByOne;
class ScrollViewDelegate;
class Touch;

class ScrollView : public Node {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // Movement in design units, along either axis, past which a touch drags instead of tapping; the same
    // as the distance at which a button in a list cancels its press.
    static constexpr float kDefaultTouchThreshold = 10.0f;
    // Duration of an animated offset change and of the bounce back into bounds.
    static constexpr float kAnimationDuration = 0.15f;
    // Inertia: the speed is multiplied by this every 1/60 s and stops below kStopSpeed (units per second).
    static constexpr float kDecelerationPerFrame = 0.95f;
    static constexpr float kStopSpeed = 30.0f;

    // The view rectangle is (0, 0, viewSize); a null container gets a fresh node.
    static ScrollView* create(Size viewSize = Size(), Node* container = nullptr);
    ScrollView();
    ~ScrollView() override;
    virtual bool initWithViewSize(Size viewSize, Node* container = nullptr);

    // The view rectangle is the node's content size.
    void setViewSize(Size size) { setContentSize(size); }
    Size getViewSize() const { return getContentSize(); }
    // The container is what scrolls; its position is the content offset, its anchor is kept at (0, 0).
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setContainerSize(Size size);
    Size getContainerSize() const;

    // Offsets are container positions in the view's space. Without bounce an offset is clamped into bounds.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 getContentOffset() const;
    // (view size − scaled container size) and (0, 0). When the container is shorter than the view, the
    // in-bounds offset is the minimum in y (top edges meet) and the maximum in x (left edges meet).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    virtual void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clipping_ = clipping; }
    bool isClippingToBounds() const { return clipping_; }
    // The container's scale; the delegate hears scrollViewDidZoom.
    void setZoomScale(float scale);
    float getZoomScale() const;

    // Not owned; must outlive the view or be reset.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Whether a touch the view takes is kept from listeners below it (default true).
    void setSwallowTouches(bool swallow);
    void setTouchThreshold(float threshold) { touchThreshold_ = threshold; }
    float getTouchThreshold() const { return touchThreshold_; }
    // The current touch has moved past the threshold.
    bool isTouchMoved() const { return touchMoved_; }
    // Touches being tracked: 0 or 1.
    int getTouchesCount() const { return touchesCount_; }
    // Inertia, a bounce or an animated offset change is running.
    bool isScrolling() const { return decelerating_ || animating_; }
    void stopScrolling();

    // The view's touch handlers, bound to its listener; subclasses extend them.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Children added to the view go into the container.
    void addChild(Node* child, int localZOrder = 0, int tag = kInvalidTag) override;
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Draws the subtree clipped to the view rectangle (unless clipping is off).
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

protected:
    // Runs on every change of the content offset, before the delegate hears of it.
    virtual void onScroll() {}
    // The offset moved into the range the content allows.
    Vec2 clampOffset(Vec2 offset) const;

private:
    void registerListener();
    // Moves the container and tells onScroll and the delegate; returns whether the offset changed.
    bool applyOffset(Vec2 offset, bool notifyAlways);
    Vec2 restrictToDirection(Vec2 delta) const;
    // Animates back into bounds when outside them.
    void relocateContainer();
    void stepDeceleration(float dt);
    void stepAnimation(float dt);
    void endTouch(bool allowInertia);
    Vec2 releaseVelocity();

    Node* container_ = nullptr;  // a child, owned by the tree
    ScrollViewDelegate* delegate_ = nullptr;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    bool swallowTouches_ = true;
    float touchThreshold_ = kDefaultTouchThreshold;

    int touchesCount_ = 0;
    bool touchMoved_ = false;
    Vec2 touchStart_;      // world space
    Vec2 lastTouchPoint_;  // the view's space
    struct Sample {
        float time;
        Vec2 point;  // the view's space
    };
    std::deque<Sample> samples_;

    float clock_ = 0;
    float lastDt_ = 1.0f / 60.0f;
    bool decelerating_ = false;
    Vec2 velocity_;
    bool animating_ = false;
    Vec2 animationFrom_;
    Vec2 animationTo_;
    float animationElapsed_ = 0;
    float animationDuration_ = 0;
};

}  // namespace eng
