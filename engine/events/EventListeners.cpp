/*
 * Each factory builds a listener whose first reference belongs to the autorelease pool, so one
 * that is neither registered nor retained by the time the pool drains is deleted then.
 */
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTextInput.h"
#include "engine/events/EventListenerTouchOneByOne.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerTextInput* EventListenerTextInput::create() {
    auto* listener = new EventListenerTextInput();
    listener->autorelease();
    return listener;
}

}  // namespace eng
