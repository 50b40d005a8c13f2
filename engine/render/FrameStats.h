// What one frame submitted to SDL: calls and triangles after culling and clipping.
#pragma once

#include <cstddef>

namespace eng {

struct FrameStats {
    std::size_t drawCalls = 0;
    std::size_t triangles = 0;
};

}  // namespace eng
