/*
 * Turns one touch into movement of a container node, then lets the content coast or return into
 * bounds. The content offset is the container's position; drags, inertia, animations and offset
 * setters write it through applyOffset(), which tells onScroll() and then the delegate. A drag
 * collects timed samples, and endTouch() turns them into a velocity or, when that is too low,
 * calls relocateContainer(). update() advances the clock that stamps the samples and runs at most
 * one of animation and inertia per frame; stopScrolling() clears both when a touch lands or an
 * offset is set.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/ScrollViewDelegate.h"

namespace eng {

namespace {

// Release speed is measured over the last stretch of the drag, so a finger that stopped before lifting
// throws nothing.
constexpr float kVelocityWindow = 0.1f;
// Past an end the drag follows the finger at half speed, and inertia dies this much faster per 1/60 s.
constexpr float kOverscrollResistance = 0.5f;
constexpr float kOverscrollDeceleration = 0.5f;

// Content shorter than the view puts low above high, where std::clamp is undefined, so one end is
// picked instead. A view 300 high over content 200 high gives low = 100 and high = 0: y keeps 100,
// while x would keep 0.
float clampAxis(float value, float low, float high, bool shortKeepsLow) {
    if (low > high) return shortKeepsLow ? low : high;
    return std::clamp(value, low, high);
}

}  // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Node::init()) return false;
    // Other methods use container_ without a null check, so it is put in place before the size,
    // the listener and the update.
    setContainer(container);
    setViewSize(viewSize);
    if (touchEnabled_) registerListener();
    scheduleUpdate();
    return true;
}

void ScrollView::registerListener() {
    // onEnter() comes here too after initWithViewSize() has registered a listener; one that is
    // still registered is kept, so a touch is not handled twice.
    if (listener_ && listener_->isRegistered()) return;
    // A fresh listener each time: the dispatcher may still hold the old one until its dispatch ends.
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallowTouches_);
    // The lambdas call the virtual handlers, so overrides such as those of TableView receive the
    // touch.
    listener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                          this);
}

void ScrollView::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
        return;
    }
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_.reset();
    // With the listener gone no end event will arrive, so a running touch is closed here, without
    // inertia but with the return into bounds.
    if (touchesCount_ > 0) endTouch(false);
}

void ScrollView::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void ScrollView::setContainer(Node* container) {
    // The qualified Node calls are needed: this class's removeChild() would call setContainer()
    // again for the container, and its addChild() ignores the container.
    if (container_) Node::removeChild(container_, true);
    container_ = container ? container : Node::create();
    container_->setAnchorPoint(Vec2(0, 0));
    Node::addChild(container_, 0);
}

void ScrollView::setContainerSize(Size size) {
    container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const {
    return container_->getContentSize();
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (child == container_) return;
    container_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == container_) return;
    container_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // A removed container is replaced by an empty one.
    if (child == container_) {
        setContainer(nullptr);
        return;
    }
    container_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    container_->removeAllChildren();
}

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

Vec2 ScrollView::minContainerOffset() const {
    const Size view = getViewSize();
    const Size content = container_->getContentSize();
    // With a view 300 high and content 500 high at scale 2, the lowest y is 300 - 1000 = -700,
    // where the top edges meet.
    return {view.width - content.width * container_->getScaleX(),
            view.height - content.height * container_->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const {
    return {0, 0};
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    // An axis outside the scroll direction passes through unclamped and so never counts as out of
    // bounds.
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH)
        offset.x = clampAxis(offset.x, low.x, high.x, false);
    if (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH)
        offset.y = clampAxis(offset.y, low.y, high.y, true);
    return offset;
}

Vec2 ScrollView::restrictToDirection(Vec2 delta) const {
    switch (direction_) {
        case Direction::NONE:
            return {};
        case Direction::HORIZONTAL:
            return {delta.x, 0};
        case Direction::VERTICAL:
            return {0, delta.y};
        case Direction::BOTH:
            break;
    }
    return delta;
}

bool ScrollView::applyOffset(Vec2 offset, bool notifyAlways) {
    const bool changed = !(offset == container_->getPosition());
    container_->setPosition(offset);
    // The offset setters and the zoom pass notifyAlways, so onScroll() runs even at an unchanged
    // offset; TableView needs this to fill its cells after a reload that lands on the same
    // position. Drag, inertia and animation steps report real changes only.
    if (changed || notifyAlways) {
        onScroll();
        if (delegate_) delegate_->scrollViewDidScroll(this);
    }
    return changed;
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopScrolling();
    // With bounce on, an offset outside the bounds is applied as given, and stays until something
    // such as the end of a touch calls relocateContainer().
    applyOffset(bounceable_ ? offset : clampOffset(offset), true);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration) {
    stopScrolling();
    if (!bounceable_) offset = clampOffset(offset);
    if (duration <= 0) {
        applyOffset(offset, true);
        return;
    }
    animating_ = true;
    // Starting from the present offset lets this animation take over from a stopped movement
    // without a jump.
    animationFrom_ = getContentOffset();
    animationTo_ = offset;
    animationElapsed_ = 0;
    animationDuration_ = duration;
}

void ScrollView::stopScrolling() {
    decelerating_ = false;
    animating_ = false;
    velocity_ = {};
}

void ScrollView::setZoomScale(float scale) {
    container_->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
    // What is in view changed with the scale.
    applyOffset(getContentOffset(), true);
}

float ScrollView::getZoomScale() const {
    return container_->getScale();
}

void ScrollView::relocateContainer() {
    const Vec2 current = getContentOffset();
    // clampOffset() hands back an in-bounds offset unchanged, so an exact comparison is enough and
    // no animation starts needlessly.
    const Vec2 target = clampOffset(current);
    if (!(target == current)) setContentOffsetInDuration(target, kAnimationDuration);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // There is one touch at a time: a new one means the last ended unheard (the view was paused then).
    if (touchesCount_ > 0) endTouch(false);
    if (!touchEnabled_ || !isVisibleInTree()) return false;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    const Size view = getViewSize();
    if (!Rect(0, 0, view.width, view.height).containsPoint(point)) return false;
    // A finger on a moving list stops it.
    stopScrolling();
    touchesCount_ = 1;
    touchMoved_ = false;
    touchStart_ = touch->getLocation();
    lastTouchPoint_ = point;
    samples_.clear();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touchesCount_ == 0) return;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        // The distance counts from the first contact, not from the last move, so slow drift adds
        // up. Each axis is tested alone: with a threshold of 10, a move of (8, 8) is still a tap
        // although it is about 11 long.
        const Vec2 moved = touch->getLocation() - touchStart_;
        if (std::fabs(moved.x) <= touchThreshold_ && std::fabs(moved.y) <= touchThreshold_) return;
        // The content starts following the finger from here, without a jump.
        touchMoved_ = true;
        lastTouchPoint_ = point;
        samples_.push_back({clock_, point});
        return;
    }
    // Only the part along the scroll direction moves the content, but the samples keep the full
    // point; releaseVelocity() restricts the result later.
    Vec2 delta = restrictToDirection(point - lastTouchPoint_);
    lastTouchPoint_ = point;
    samples_.push_back({clock_, point});
    while (samples_.size() > 2 && samples_[1].time < clock_ - kVelocityWindow)
        samples_.pop_front();

    const Vec2 current = getContentOffset();
    Vec2 next = current + delta;
    // Each axis is slowed by itself, when the step starts or ends outside its bounds, so dragging
    // back in is slowed too. With an upper end of 0, a step of 10 from -4 would reach 6; it is
    // halved to 5 and the offset becomes 1.
    if (bounceable_) {
        const Vec2 inCurrent = clampOffset(current);
        const Vec2 inNext = clampOffset(next);
        if (!(inCurrent.x == current.x) || !(inNext.x == next.x)) delta.x *= kOverscrollResistance;
        if (!(inCurrent.y == current.y) || !(inNext.y == next.y)) delta.y *= kOverscrollResistance;
        next = current + delta;
    } else {
        next = clampOffset(next);
    }
    applyOffset(next, false);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touchesCount_ == 0) return;
    if (touchMoved_) samples_.push_back({clock_, convertToNodeSpace(touch->getLocation())});
    endTouch(true);
}

void ScrollView::onTouchCancelled(Touch*, Event*) {
    if (touchesCount_ == 0) return;
    endTouch(false);
}

Vec2 ScrollView::releaseVelocity() {
    // Stricter than the trimming during the drag, which keeps at least two samples. After a rest
    // of 0.2 s before lifting, only the sample added by onTouchEnded() remains, and a single
    // sample gives no velocity.
    while (!samples_.empty() && samples_.front().time < clock_ - kVelocityWindow)
        samples_.pop_front();
    if (samples_.size() < 2) return {};
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    // Moves within one frame share a time stamp; they took about one frame.
    const float elapsed = std::max(last.time - first.time, lastDt_);
    return restrictToDirection((last.point - first.point) / elapsed);
}

// Closes a touch after a lift, a cancel, a disabling of the view or an end that was never heard.
// Only a lift after a real drag can start inertia, which returns the content into bounds when it
// runs out; in the other cases that return starts at once.
void ScrollView::endTouch(bool allowInertia) {
    const bool moved = touchMoved_;
    touchesCount_ = 0;
    touchMoved_ = false;
    // The samples have to be read before they are cleared, and the moved flag was copied because
    // it is already reset here.
    const Vec2 velocity = moved && allowInertia ? releaseVelocity() : Vec2();
    samples_.clear();
    if (velocity.length() > kStopSpeed) {
        decelerating_ = true;
        velocity_ = velocity;
        return;
    }
    relocateContainer();
}

void ScrollView::update(float dt) {
    clock_ += dt;
    // releaseVelocity() uses this as its smallest divisor, so a zero frame time must not replace
    // it.
    if (dt > 0) lastDt_ = dt;
    if (animating_) {
        stepAnimation(dt);
    } else if (decelerating_) {
        stepDeceleration(dt);
    }
}

void ScrollView::stepAnimation(float dt) {
    animationElapsed_ += dt;
    const float t = std::min(1.0f, animationElapsed_ / animationDuration_);
    // The movement starts fast and slows down: at half the duration eased is 1 - 0.5 * 0.5 = 0.75.
    const float eased = 1 - (1 - t) * (1 - t);
    Vec2 offset = animationFrom_ + (animationTo_ - animationFrom_) * eased;
    // The flag is cleared before applyOffset(), so a new animation started from a scroll callback
    // survives. Taking the target itself keeps rounding out of the final offset.
    if (t >= 1) {
        animating_ = false;
        offset = animationTo_;
    }
    applyOffset(offset, false);
}

void ScrollView::stepDeceleration(float dt) {
    // Frame time in units of 1/60 s makes the decay independent of the frame rate: a frame of 1/30
    // s gives 2 and a factor of 0.95 squared, 0.9025.
    const float frames = dt * 60.0f;
    Vec2 next = getContentOffset() + velocity_ * dt;
    const Vec2 inBounds = clampOffset(next);
    if (!bounceable_) {
        // Without bounce, an axis that reaches its end stops there while the other may coast on.
        if (!(inBounds.x == next.x)) velocity_.x = 0;
        if (!(inBounds.y == next.y)) velocity_.y = 0;
        next = inBounds;
    } else if (!(inBounds == next)) {
        // Past an end this factor joins the normal one below, 0.5 * 0.95 = 0.475 per 1/60 s, so a
        // speed of 1000 falls under kStopSpeed in five such frames.
        velocity_ = velocity_ * std::pow(kOverscrollDeceleration, frames);
    }
    velocity_ = velocity_ * std::pow(kDecelerationPerFrame, frames);
    applyOffset(next, false);
    if (velocity_.length() <= kStopSpeed) {
        decelerating_ = false;
        velocity_ = {};
        relocateContainer();
    }
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Removal with clean-up drops the update and the listener; a view put back into a scene needs both.
    scheduleUpdate();
    if (touchEnabled_) registerListener();
}

void ScrollView::onExit() {
    // The touch can no longer reach a view outside the scene.
    touchesCount_ = 0;
    touchMoved_ = false;
    samples_.clear();
    Node::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!clipping_ || !isVisible()) {
        Node::visit(renderer, parentTransform);
        return;
    }
    const Size view = getViewSize();
    // The rectangle goes through the view's own and its parents' transforms, so the clip follows a
    // moved or scaled view. Each push needs the matching pop after the subtree is drawn.
    renderer.pushClip(
        (parentTransform * getNodeToParentTransform()).apply(Rect(0, 0, view.width, view.height)));
    Node::visit(renderer, parentTransform);
    renderer.popClip();
}

}  // namespace eng
