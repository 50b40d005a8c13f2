// Keyboard listener with pressed and released callbacks.
#pragma once

#include <functional>

#include "engine/events/EventListener.h"
#include "engine/events/KeyCode.h"

namespace eng {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    // The dispatcher skips an empty callback and runs a set one from a copy. Stopping the event
    // here keeps the key from later listeners.
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace eng
