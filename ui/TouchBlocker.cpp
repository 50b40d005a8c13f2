/*
 * Owns at most one touch listener and forwards its events to functions given by the owner. The
 * listener pointer doubles as the on/off state, so enabling or disabling twice in a row is
 * harmless.
 */
#include "ui/TouchBlocker.h"

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"

TouchBlocker::~TouchBlocker() {
    disable();
}

void TouchBlocker::enable(eng::Node* owner, Began began, Ended ended) {
    // A repeated call keeps the first owner and functions; to change them, call disable first.
    if (listener_) return;
    listener_.reset(eng::EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [began = std::move(began)](eng::Touch* touch, eng::Event*) {
        return began(touch);
    };
    // Calling an empty std::function throws, so a missing ended is not connected; began has no
    // such check and must be given.
    if (ended)
        listener_->onTouchEnded = [ended = std::move(ended)](eng::Touch* touch, eng::Event*) {
            ended(touch);
        };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_.get(), owner);
}

void TouchBlocker::disable() {
    if (!listener_) return;
    // At shutdown the director may already be gone, and asking for its instance then could create
    // a new one.
    if (eng::Director::hasInstance())
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_.reset();
}

bool TouchBlocker::isInBounds(const eng::Node* node, eng::Touch* touch) {
    // A bounding box is in the parent's coordinates, so the touch is converted to that space; a
    // node without a parent is compared with the location as it is.
    const eng::Node* parent = node->getParent();
    const eng::Vec2 at = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return node->getBoundingBox().containsPoint(at);
}
