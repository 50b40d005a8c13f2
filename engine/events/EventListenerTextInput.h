// Text input listener: committed text (typed, an input method's commit or a paste) and an input
// method's composition, the text it is still building (a Korean syllable as its letters are typed).
#pragma once

#include <functional>
#include <string>

#include "engine/events/EventListener.h"

namespace eng {

class Event;

class EventListenerTextInput : public EventListener {
public:
    static EventListenerTextInput* create();

    // UTF-8 text to insert where the caret is; a paste may hold several lines.
    std::function<void(const std::string& text, Event*)> onTextInput;
    // The composition shown at the caret until the input method commits it (then onTextInput brings
    // the committed text); empty when the composition ends. cursor is the input method's caret within
    // it, in code points.
    std::function<void(const std::string& composition, int cursor, Event*)> onTextComposition;

private:
    EventListenerTextInput() : EventListener(Type::TextInput) {}
};

}  // namespace eng
