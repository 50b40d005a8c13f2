// Single-touch listener: began answers whether it takes the touch; moved, ended and cancelled go to takers.
#pragma once

#include <functional>

#include "engine/events/EventListener.h"

namespace eng {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    // A swallowing listener that takes a touch keeps it from every listener below it.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
};

}  // namespace eng
