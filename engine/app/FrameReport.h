// The figures of the last frames that the statistics overlay and the scripted state show.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

struct FrameReport {
    std::string renderer;  // SDL's name of the renderer drawing, "none" without a view
    double fps = 0;        // frames a second of wall time, over the last frames
    double updateMs = 0;   // scheduler and actions, averaged over the last frames
    double drawMs = 0;     // drawing, averaged over the last frames
    std::size_t drawCalls = 0;
    std::size_t triangles = 0;
    std::size_t nodes = 0;  // nodes in the running scene
};

}  // namespace eng
