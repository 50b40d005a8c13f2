// Keys the engine reports; the device back key (Escape on the desktop) is code 6. The editing keys
// (Backspace, Delete, Home, End and the arrows) repeat while held.
#pragma once

namespace eng {

enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_ENTER = 35,
    KEY_SPACE = 59,
    KEY_LEFT_ARROW = 26,
    KEY_RIGHT_ARROW = 27,
    KEY_UP_ARROW = 28,
    KEY_DOWN_ARROW = 29,
    KEY_BACKSPACE = 40,
    KEY_DELETE = 41,
    KEY_HOME = 42,
    KEY_END = 43,
};

}  // namespace eng
