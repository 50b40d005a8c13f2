// Where frames come from and go to: a window, an offscreen surface, or nothing (bare stepping).
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/render/FrameStats.h"
#include "engine/scene/Node.h"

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
    // Text input on or off (the director's text input); designRect is where the focused control shows
    // its text. A view without a keyboard of its own (headless) ignores it: scripts type instead.
    virtual void setTextInput(bool active, const Rect& designRect) {}
    // What the last drawn frame submitted to SDL.
    virtual FrameStats getLastFrameStats() const { return {}; }
    // SDL's name of the renderer that draws ("opengl", "software"); "none" for a view that draws nothing.
    virtual const char* getRendererName() const { return "none"; }
    // Drawn over the scene in every frame while set (null: nothing).
    void setOverlay(Node* overlay) { overlay_ = overlay; }
    Node* getOverlay() const { return overlay_.get(); }

protected:
    View() = default;
    RefPtr<Node> overlay_;
};

}  // namespace eng
