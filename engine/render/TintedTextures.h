// Tinted copies of textures, for SDL's software renderer: it copies a tinted picture through a
// per-pixel path that costs about twice a plain blended copy, so a picture drawn far larger than its
// texture is cheaper drawn untinted from a copy tinted once. A copy goes when a frame passes without it.
#pragma once

#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

class TintedTextures {
public:
    // The texture's pixels, alpha included, multiplied by the colour as SDL multiplies them when it
    // copies, made on first use and again after the texture changes; null when SDL cannot make it.
    Texture* get(Texture* source, Color4B color);
    // Drops the copies that the frame now ending did not ask for.
    void endFrame();

private:
    struct Copy {
        RefPtr<Texture> source;
        unsigned revision = 0;
        Color4B color;
        RefPtr<Texture> tinted;
        bool used = true;
    };
    std::vector<Copy> copies_;
};

}  // namespace eng
