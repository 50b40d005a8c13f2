// Delivers touches, keys and text input to listeners: fixed negative priorities first, then listeners tied to
// nodes (topmost in drawing order first), then fixed positive priorities.
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/events/EventListener.h"
#include "engine/events/KeyCode.h"
#include "engine/events/Touch.h"

namespace eng {

class EventListenerTouchOneByOne;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is ordered by the node's place in drawing order; it is skipped while the node is
    // paused or outside the running scene, and removed when the node is cleaned up. A null listener or
    // node, and a listener already registered, are refused with a log line (as by the call below).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners (refused, logged); lower runs first.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    std::size_t getListenerCount() const;
    // Whether an enabled touch listener is registered for the node (scripted runs ask which nodes can
    // be tapped).
    bool hasTouchListenerFor(const Node* node) const;

    // The single touch, at design coordinates.
    void dispatchTouch(TouchPhase phase, Vec2 location);
    void dispatchKey(KeyCode key, bool pressed);
    // Text input goes to text input listeners in the same order as keys.
    void dispatchText(const std::string& text);
    void dispatchTextComposition(const std::string& composition, int cursor);
    // True while a touch is down and some listener took it.
    bool isTouchClaimed() const { return !claimed_.empty(); }

private:
    std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
    bool isDeliverable(const EventListener* listener) const;
    // Calls deliver(listener, event) on each deliverable listener of the type, in order, until one
    // stops the event.
    template <typename Listener, typename Deliver>
    void dispatchInOrder(EventListener::Type type, Deliver deliver);
    // Whether the listener may be registered by the named call; logs why not.
    static bool canRegister(const char* call, const EventListener* listener);
    void addListener(EventListener* listener);
    void cleanUpRemoved();
    // Numbers the subtree in the order visit() draws it.
    static void numberInDrawOrder(Node* node, unsigned long pass, int& next);

    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<RefPtr<EventListener>> pending_;
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimed_;
    RefPtr<Touch> touch_;
    unsigned long nextSequence_ = 0;
    int dispatching_ = 0;
};

}  // namespace eng
