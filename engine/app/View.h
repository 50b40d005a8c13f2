// Where frames come from and go to: a window, an offscreen surface, or nothing (bare stepping).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace eng {

class Scene;

class View : public Ref {
public:
    // The drawable size in pixels.
    virtual Size getFrameSize() const = 0;
    // Turns pending platform events into touches, keys and life-cycle calls.
    virtual void pollEvents() {}
    // Draws the scene as one frame.
    virtual void render(Scene* scene) {}
    virtual void end() {}

protected:
    View() = default;
};

}  // namespace eng
