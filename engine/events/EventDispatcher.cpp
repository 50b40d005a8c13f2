/*
 * Calls registered listeners for touches, keys and text in an order worked out afresh for each
 * dispatch, so changes in the scene tree need no notice here. Because callbacks may add or remove
 * listeners, dispatching_ counts the dispatches in progress: meanwhile additions wait in pending_
 * and removals only clear registered_. cleanUpRemoved() settles both once the outermost dispatch
 * ends. A touch is offered around when it begins, and its takers, kept in claimed_, are the ones
 * offered its later phases.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

// Children with negative local z get numbers before their parent, the others after it, so a higher
// number means drawn later: children at z -1 and 2 get 0 and 2, with the parent at 1. The first
// loop stops at the first non-negative child, so the split relies on children sorted by local z.
void EventDispatcher::numberInDrawOrder(Node* node, unsigned long pass, int& next) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], pass, next);
    node->drawOrderPass_ = pass;
    node->drawOrder_ = next++;
    for (; i < children.size(); ++i)
        numberInDrawOrder(children[i], pass, next);
}

EventDispatcher::EventDispatcher() : touch_(new Touch()) {
    // The pointer holds its own reference beside the one from new; dropping the latter leaves the
    // dispatcher as sole owner.
    touch_->release();
}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    listener->sequence_ = nextSequence_++;
    // The entry waits until the outermost dispatch ends; orderedListeners() reads listeners_
    // alone, so nested dispatches do not pick it up from pending_.
    if (dispatching_ > 0) {
        pending_.emplace_back(listener);
    } else {
        listeners_.emplace_back(listener);
    }
}

bool EventDispatcher::canRegister(const char* call, const EventListener* listener) {
    if (!listener) {
        logError("EventDispatcher::%s: the listener is null; create it first", call);
        return false;
    }
    if (listener->registered_) {
        logError(
            "EventDispatcher::%s: the listener is already registered; remove it first or make a new "
            "listener",
            call);
        return false;
    }
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!canRegister("addEventListenerWithSceneGraphPriority", listener)) return;
    if (!node) {
        logError(
            "EventDispatcher::addEventListenerWithSceneGraphPriority: the node is null; pass the node "
            "the listener belongs to");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!canRegister("addEventListenerWithFixedPriority", listener)) return;
    if (priority == 0) {
        logError(
            "EventDispatcher::addEventListenerWithFixedPriority: priority 0 is reserved for scene-graph "
            "listeners; pass a non-zero priority or use addEventListenerWithSceneGraphPriority");
        return;
    }
    // A listener used before with a node must lose it, since a non-null node_ puts it among the
    // scene-graph listeners whatever its priority.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    addListener(listener);
}

// Outside a dispatch this can free the listener, so the pointer stays good only if the caller
// holds a reference.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    cleanUpRemoved();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    for (auto* list : {&listeners_, &pending_}) {
        for (auto& listener : *list) {
            if (listener->node_ == node) listener->registered_ = false;
        }
    }
    cleanUpRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&listeners_, &pending_}) {
        for (auto& listener : *list)
            listener->registered_ = false;
    }
    cleanUpRemoved();
}

std::size_t EventDispatcher::getListenerCount() const {
    auto live = [](const RefPtr<EventListener>& l) { return l->registered_; };
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), live) +
                                    std::count_if(pending_.begin(), pending_.end(), live));
}

void EventDispatcher::cleanUpRemoved() {
    if (dispatching_ > 0) return;
    // Removed listeners are freed only once the lists are consistent again: a callback's captures can hold
    // the last reference to a node whose destructor removes its listeners here.
    std::vector<RefPtr<EventListener>> removed;
    auto collect = [&removed](const RefPtr<EventListener>& l) {
        if (l->registered_) return false;
        removed.push_back(l);
        return true;
    };
    std::erase_if(listeners_, collect);
    // Pending entries join at the end in the order they were added, and one removed while waiting
    // never joins.
    for (auto& listener : pending_) {
        if (listener->registered_)
            listeners_.push_back(std::move(listener));
        else
            removed.push_back(std::move(listener));
    }
    pending_.clear();
    // The references in removed keep these listeners alive here, so this erase runs no destructor
    // that could re-enter the dispatcher.
    std::erase_if(claimed_, [](const auto& l) { return !l->registered_; });
}

// Only flags are read, so a paused node or one outside the running scene still answers true.
bool EventDispatcher::hasTouchListenerFor(const Node* node) const {
    if (!node) return false;
    for (const auto* list : {&listeners_, &pending_}) {
        for (const auto& listener : *list) {
            if (listener->node_ == node && listener->type_ == EventListener::Type::TouchOneByOne &&
                listener->registered_ && listener->enabled_)
                return true;
        }
    }
    return false;
}

bool EventDispatcher::isDeliverable(const EventListener* listener) const {
    // This test comes before node_ is read, because a removed listener's node may already be
    // destroyed.
    if (!listener->registered_ || !listener->enabled_) return false;
    const Node* node = listener->node_;
    return !node || (node->isRunning() && !node->isPaused());
}

// Disabled listeners stay in the result; isDeliverable() is asked just before each call, so a
// callback can still switch a later listener on or off. The pointers own nothing, so callers take
// references first.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
    std::vector<EventListener*> negative, graph, positive;
    for (const auto& listener : listeners_) {
        if (listener->type_ != type || !listener->registered_) continue;
        if (listener->node_) {
            graph.push_back(listener.get());
        } else {
            (listener->fixedPriority_ < 0 ? negative : positive).push_back(listener.get());
        }
    }
    // Equal priorities fall back to registration order, which std::sort alone would not keep:
    // priorities -1, -3, -1 with sequences 2, 5, 4 come out as sequences 5, 2, 4.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_ ||
               (a->fixedPriority_ == b->fixedPriority_ && a->sequence_ < b->sequence_);
    };
    std::sort(negative.begin(), negative.end(), byPriority);
    std::sort(positive.begin(), positive.end(), byPriority);
    if (!graph.empty()) {
        // Each numbering pass stamps the nodes it reaches; a node without this pass's stamp is outside the
        // running scene and its listeners never receive anything.
        // The count is shared by every dispatcher, so a stamp from an earlier director never matches.
        static unsigned long lastPass = 0;
        const unsigned long pass = ++lastPass;
        int next = 0;
        // Without a running scene nothing gets this pass's stamp, so the next step drops every
        // scene-graph listener.
        if (Scene* scene = Director::getInstance()->getRunningScene()) numberInDrawOrder(scene, pass, next);
        std::erase_if(graph, [pass](const EventListener* l) { return l->node_->drawOrderPass_ != pass; });
        // The node drawn last comes first; listeners on one node tie and keep their order from
        // listeners_.
        std::stable_sort(graph.begin(), graph.end(), [](const EventListener* a, const EventListener* b) {
            return a->node_->drawOrder_ > b->node_->drawOrder_;
        });
    }
    negative.insert(negative.end(), graph.begin(), graph.end());
    negative.insert(negative.end(), positive.begin(), positive.end());
    return negative;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 location) {
    ++dispatching_;
    // Hold every listener we may call, so a callback that removes one cannot free it mid-dispatch.
    std::vector<RefPtr<EventListener>> held(listeners_.begin(), listeners_.end());
    if (phase == TouchPhase::Began) {
        // A touch that begins without the previous one having ended must not inherit its takers.
        claimed_.clear();
        touch_->begin(0, location);
        for (EventListener* base : orderedListeners(EventListener::Type::TouchOneByOne)) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            // A listener without onTouchBegan cannot claim a touch, so its other touch handlers
            // stay silent.
            if (!isDeliverable(listener) || !listener->onTouchBegan) continue;
            Event event;
            event.setCurrentTarget(listener->node_);
            // Handlers run from a copy: a handler may replace itself while it runs.
            const auto began = listener->onTouchBegan;
            // A handler may remove its own listener, so registered_ is read again; then the touch
            // is neither claimed nor swallowed.
            if (began(touch_.get(), &event) && listener->registered_) {
                claimed_.emplace_back(listener);
                if (listener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
    } else {
        touch_->moveTo(location);
        // A handler that starts a new touch clears claimed_, so the loop needs its own copy.
        const auto takers = claimed_;
        for (const auto& listener : takers) {
            // A taker whose node was paused or left the scene since it took the touch hears no more.
            if (!isDeliverable(listener.get())) continue;
            Event event;
            event.setCurrentTarget(listener->getAssociatedNode());
            const auto callback = phase == TouchPhase::Moved   ? listener->onTouchMoved
                                  : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                               : listener->onTouchCancelled;
            if (callback) callback(touch_.get(), &event);
        }
        if (phase != TouchPhase::Moved) claimed_.clear();
    }
    // The count must drop first, as the sweep returns at once while it is above zero.
    --dispatching_;
    cleanUpRemoved();
}

// The cast to Listener is unchecked, so type must be the one Listener's constructor passes.
template <typename Listener, typename Deliver>
void EventDispatcher::dispatchInOrder(EventListener::Type type, Deliver deliver) {
    ++dispatching_;
    std::vector<RefPtr<EventListener>> held(listeners_.begin(), listeners_.end());
    for (EventListener* base : orderedListeners(type)) {
        auto* listener = static_cast<Listener*>(base);
        if (!isDeliverable(listener)) continue;
        Event event;
        event.setCurrentTarget(listener->node_);
        deliver(*listener, &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    cleanUpRemoved();
}

// Handling a key does not consume it; a listener keeps it from the rest only through
// stopPropagation().
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    dispatchInOrder<EventListenerKeyboard>(
        EventListener::Type::Keyboard, [&](const EventListenerKeyboard& listener, Event* event) {
            const auto callback = pressed ? listener.onKeyPressed : listener.onKeyReleased;
            if (callback) callback(key, event);
        });
}

void EventDispatcher::dispatchText(const std::string& text) {
    dispatchInOrder<EventListenerTextInput>(EventListener::Type::TextInput,
                                            [&](const EventListenerTextInput& listener, Event* event) {
                                                const auto callback = listener.onTextInput;
                                                if (callback) callback(text, event);
                                            });
}

// An empty composition is passed on too, since it tells listeners that composing has ended.
void EventDispatcher::dispatchTextComposition(const std::string& composition, int cursor) {
    dispatchInOrder<EventListenerTextInput>(EventListener::Type::TextInput,
                                            [&](const EventListenerTextInput& listener, Event* event) {
                                                const auto callback = listener.onTextComposition;
                                                if (callback) callback(composition, cursor, event);
                                            });
}

}  // namespace eng
