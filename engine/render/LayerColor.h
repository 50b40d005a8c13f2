// A layer filled with one colour; its opacity fades the fill.
#pragma once

#include "engine/base/Color4B.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    // Transparent black of the visible size.
    static LayerColor* create();
    // The colour's alpha becomes the layer's opacity; the size is the visible size unless given.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng
