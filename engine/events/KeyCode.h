// Keys the engine reports; the device back key (Escape on the desktop) is code 6.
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
};

}  // namespace eng
