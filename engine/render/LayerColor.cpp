/*
 * Fills a rectangle with one colour. The init overloads chain from the fewest arguments to the
 * most, and the last one splits the colour into the node's colour and opacity; draw joins the
 * displayed values again and sends one untextured quad.
 */
#include "engine/render/LayerColor.h"

#include "engine/app/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createAutoreleased<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    return init(Color4B(0, 0, 0, 0));
}

bool LayerColor::init(const Color4B& color) {
    const Size visible = Director::getInstance()->getVisibleSize();
    return init(color, visible.width, visible.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& t) {
    const Size size = getContentSize();
    // An empty or fully transparent layer adds nothing to the renderer's batch.
    if (size.width <= 0 || size.height <= 0 || getDisplayedOpacity() == 0) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Corner order is bottom-left, bottom-right, top-left, top-right, as drawQuad expects; each is
    // transformed separately, so a rotated layer keeps its shape.
    const Vertex corners[4] = {{t.apply({0, 0}), color, {}},
                               {t.apply({size.width, 0}), color, {}},
                               {t.apply({0, size.height}), color, {}},
                               {t.apply({size.width, size.height}), color, {}}};
    renderer.drawQuad(nullptr, blend_, corners);
}

}  // namespace eng
