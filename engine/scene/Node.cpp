/*
 * Keeps a tree of nodes and carries position, colour, opacity, running state and drawing through
 * it. Adding a child passes the parent's colour and opacity down and enters the child if the
 * parent is running; removing it reverses the entry and hands the parent's reference to the
 * autorelease pool. Transforms and child order are marked dirty by setters and worked out when
 * next asked for. Timers and actions live in the director's scheduler and action manager,
 * registered under the node's address, so exit pauses them, and cleanup or destruction removes
 * them.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scheduler/Scheduler.h"

namespace eng {

namespace {

// One counter serves the whole program, so two nodes do not share a number and ties in z-order
// have a definite order.
unsigned long nextOrderOfArrival() {
    static unsigned long counter = 0;
    return ++counter;
}

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}
ActionManager& actions() {
    return *Director::getInstance()->getActionManager();
}

// For letting go only: null when there is no director or while it tears its services down, when freed
// callbacks can still free nodes.
Scheduler* liveScheduler() {
    return Director::hasInstance() ? Director::getInstance()->getScheduler() : nullptr;
}
ActionManager* liveActions() {
    return Director::hasInstance() ? Director::getInstance()->getActionManager() : nullptr;
}
EventDispatcher* liveDispatcher() {
    return Director::hasInstance() ? Director::getInstance()->getEventDispatcher() : nullptr;
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A node can die outside the tree with timers or actions still registered: drop them. A node that
    // outlives the director (or a service) has nothing left to drop there.
    if (Scheduler* s = liveScheduler()) s->unscheduleAllForTarget(this);
    if (ActionManager* a = liveActions()) a->removeAllActionsFromTarget(this);
    if (EventDispatcher* d = liveDispatcher()) d->removeEventListenersForTarget(this);
    // A child held elsewhere outlives this release, so its parent pointer is cleared first;
    // otherwise it would point at a destroyed node.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

Node* Node::create() {
    return createAutoreleased<Node>();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!canAdopt(child)) return;
    // Passing kInvalidTag keeps the tag the child already had.
    child->tag_ = tag == kInvalidTag ? child->tag_ : tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!canAdopt(child)) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

bool Node::canAdopt(const Node* child) const {
    if (!child) {
        logError("Node::addChild: the child is null; check that its create() succeeded");
        return false;
    }
    // The walk starts at this node, so adding a node to itself is refused by the same test as
    // adding an ancestor.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) {
            logError(
                "Node::addChild: the child is this node or one of its ancestors, which would make a "
                "cycle; add it to a node outside its own subtree");
            return false;
        }
    }
    if (child->parent_) {
        logError("Node::addChild: the child already has a parent; remove it from its parent first");
        return false;
    }
    return true;
}

// Expects canAdopt to have passed. The links, order, colour and opacity are set before onEnter, so
// the child's own entry code already sees its final place in the tree.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    children_.push_back(child);
    childrenDirty_ = true;
    child->updateDisplayedColor(colorForChildren());
    child->updateDisplayedOpacity(opacityForChildren());
    // Under a parent that is not running the child waits, and the parent's onEnter enters it
    // later.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(child, static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Exit and cleanup run while the child is still linked, so its onExit can still reach its
    // parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    // The parent's reference goes to the pool: a node removed by its own update, action or listener
    // stays valid until the frame ends instead of dying under the code that removed it.
    child->autorelease();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Taking children from the back means each erase shifts no other child.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty())
        detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only. When several share the tag, the first in the list as it stands
// wins, whether or not it has been sorted yet.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

// The reference is to the live list, so adding or removing children changes what the caller is
// walking.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Lower z comes first, then earlier arrival. Children with z 0 and arrivals 5 and 7, and one
    // with z -1 and arrival 9, end up as 9, 5, 7.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZOrder_ < b->localZOrder_ ||
               (a->localZOrder_ == b->localZOrder_ && a->orderOfArrival_ < b->orderOfArrival_);
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    // Setting the same order keeps the node's place among its ties.
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // A fresh number puts the node after the siblings already at its new z, so it is drawn over
    // them.
    orderOfArrival_ = nextOrderOfArrival();
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::setPosition(const Vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

// An anchor of (0.5, 0.5) on a 200 by 100 node gives (100, 50).
Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // The anchor is a fraction of the size, so a new size moves the anchor's point and the
    // transform must be rebuilt.
    transformDirty_ = true;
    onContentSizeChanged();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    transformDirty_ = true;
}

void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return localTransform_;
    transformDirty_ = false;
    // Clockwise rotation in a y-up space.
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, position_.x, position_.y};
    // Shifts the origin so that the anchor point lands on the position. With size 200 by 100,
    // anchor (0.5, 0.5), scale 2, no rotation and position (300, 200), tx is 300 - 2 * 100 = 100
    // and ty is 200 - 2 * 50 = 100; the local point (100, 50) then maps to (300, 200).
    t.tx -= t.a * anchor.x + t.c * anchor.y;
    t.ty -= t.b * anchor.x + t.d * anchor.y;
    localTransform_ = t;
    return t;
}

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->visible_) return false;
    return true;
}

// Multiplies each ancestor's transform on the left, up to the root. The product is not cached, so
// moving an ancestor need not notify its descendants.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// The box is in the parent's space and covers this node's content size only, not its children.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// With cascading off the children receive white, which leaves their own colours unchanged.
Color3B Node::colorForChildren() const {
    return cascadeColor_ ? displayedColor_ : Color3B::WHITE;
}

std::uint8_t Node::opacityForChildren() const {
    return cascadeOpacity_ ? displayedOpacity_ : 255;
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    updateDisplayedColor(parent_ ? parent_->colorForChildren() : Color3B::WHITE);
}

void Node::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    updateDisplayedOpacity(parent_ ? parent_->opacityForChildren() : 255);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Integer division rounds down: 128 under a parent's 128 gives 16384 / 255 = 64, while a
    // parent's 255 changes nothing.
    displayedColor_ = {static_cast<std::uint8_t>(color_.r * parentColor.r / 255),
                       static_cast<std::uint8_t>(color_.g * parentColor.g / 255),
                       static_cast<std::uint8_t>(color_.b * parentColor.b / 255)};
    for (Node* child : children_)
        child->updateDisplayedColor(colorForChildren());
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<std::uint8_t>(opacity_ * parentOpacity / 255);
    for (Node* child : children_)
        child->updateDisplayedOpacity(opacityForChildren());
}

// Only the children are recomputed, since the flag does not affect this node's own displayed
// colour.
void Node::setCascadeColorEnabled(bool enabled) {
    cascadeColor_ = enabled;
    for (Node* child : children_)
        child->updateDisplayedColor(colorForChildren());
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    cascadeOpacity_ = enabled;
    for (Node* child : children_)
        child->updateDisplayedOpacity(opacityForChildren());
}

void Node::onEnter() {
    // Set before the walk so that a child added during it is entered by insertChild; the running_
    // test below then keeps a child from being entered twice.
    running_ = true;
    if (!paused_) {
        scheduler().resumeTarget(this);
        actions().resumeTarget(this);
    }
    // Children may be added or removed by a child's onEnter: walk a held snapshot.
    const std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot)
        child->retain();
    for (Node* child : snapshot) {
        // Skips a child that an earlier sibling's onEnter removed or moved. Its reference from the
        // snapshot is still released.
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

// Timers and actions are paused, not removed, so a node taken out without cleanup picks them up
// again when it next enters.
void Node::onExit() {
    running_ = false;
    if (Scheduler* s = liveScheduler()) s->pauseTarget(this);
    if (ActionManager* a = liveActions()) a->pauseTarget(this);
    const std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot)
        child->retain();
    for (Node* child : snapshot) {
        if (child->parent_ == this && child->running_) child->onExit();
        child->release();
    }
}

// Removes the actions, timers and event listeners of the whole subtree, but leaves the parent
// links and running state as they are.
void Node::cleanup() {
    stopAllActions();
    if (Scheduler* s = liveScheduler()) s->unscheduleAllForTarget(this);
    if (EventDispatcher* d = liveDispatcher()) d->removeEventListenersForTarget(this);
    for (Node* child : children_)
        child->cleanup();
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Registers paused when the node is off stage or paused; onEnter or resume starts it. The
    // scheduler holds a plain pointer to the node, which is why the destructor must unschedule.
    scheduler().scheduleUpdate(
        this, priority, !running_ || paused_,
        [](void* context, float dt) {
            Node* node = static_cast<Node*>(context);
            node->update(dt * node->getTimeScaleInTree());
        },
        this);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = liveScheduler()) s->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // The time scale is passed as a function, not a number, so it can be looked up again after the
    // node or an ancestor changes it.
    scheduler().schedule(
        std::move(callback), this, interval, repeat, delay, !running_ || paused_, key,
        [](const void* node) { return static_cast<const Node*>(node)->getTimeScaleInTree(); });
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = liveScheduler()) s->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* s = liveScheduler()) s->unscheduleAllForTarget(this);
}

Action* Node::runAction(Action* action) {
    if (!action) {
        logError("Node::runAction: the action is null; check that its create() succeeded");
        return nullptr;
    }
    actions().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* a = liveActions()) a->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* a = liveActions()) a->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* a = liveActions()) a->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (ActionManager* a = liveActions()) a->removeAllActionsByTag(tag, this);
}

// Unlike the stop methods, the two queries here use the action manager without a null check, so
// they need the director's services to be up.
Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

// The nearest node with a scale set decides, and scales are not multiplied together: a child set
// to 2 under a parent set to 0.5 runs at 2.
float Node::getTimeScaleInTree() const {
    for (const Node* node = this; node; node = node->parent_)
        if (node->timeScale_) return *node->timeScale_;
    return 1;
}

// Affects this node alone; its children keep running. The flag outlasts leaving the tree, so
// onEnter does not resume a paused node.
void Node::pause() {
    paused_ = true;
    if (Scheduler* s = liveScheduler()) s->pauseTarget(this);
    if (ActionManager* a = liveActions()) a->pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    // Off stage only the flag is cleared, and the next onEnter does the resuming.
    if (!running_) return;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// Hiding a node skips its whole subtree. Otherwise children with negative z are drawn behind the
// node and the rest over it: with z -1, 0 and 3 the order is -1, the node, 0, 3.
void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    // This is the live list, not a snapshot as in onEnter, so draw code must not add or remove
    // children of a node being visited.
    const auto& children = getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i)
        children[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < children.size(); ++i)
        children[i]->visit(renderer, transform);
}

}  // namespace eng
