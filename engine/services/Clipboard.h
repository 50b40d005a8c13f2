// The clipboard: the system's while SDL's video runs (a window or the offscreen view), else one kept
// in the process, so that headless runs without video can still paste.
#pragma once

#include <string>

namespace eng {

class Clipboard {
public:
    // UTF-8; empty when the clipboard holds no text.
    static std::string getText();
    static void setText(const std::string& text);
};

}  // namespace eng
