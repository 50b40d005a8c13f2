// One corner of a drawn triangle: position in design-space world coordinates, colour, texture coordinate.
#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Vec2.h"

namespace eng {

struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;  // 0..1 across the texture, origin top-left
};

enum class BlendMode { Normal, Additive };

}  // namespace eng
