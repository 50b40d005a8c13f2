// Draws what a fuzz target built from its input into a small offscreen view, so that the numbers a
// parser accepted also go through layout, geometry and SDL's software renderer, as in the game.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/scene/Node.h"
#include "engine/view/HeadlessView.h"

namespace fuzzing {

constexpr int kViewSide = 32;

inline void drawSmall(eng::Node* node) {
    // One view for the whole run; it lives until the process ends. The software renderer, as OpenGL's
    // driver keeps memory that leak checks would take for the input's.
    static eng::HeadlessView* const view = [] {
        eng::HeadlessView* created =
            eng::HeadlessView::create(kViewSide, kViewSide, eng::RendererChoice::Software);
        if (created) created->retain();
        return created;
    }();
    if (!view || !node) return;
    eng::Renderer& renderer = view->getRenderer();
    renderer.setViewport(1, {0, 0}, static_cast<float>(kViewSide));
    renderer.drawFrame(node);
}

}  // namespace fuzzing
