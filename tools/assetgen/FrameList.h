// The named pictures that go into the sprite sheet, each drawn on its own canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"

struct Frame {
    std::string name;
    std::unique_ptr<Canvas> image;
};

class FrameList {
public:
    // Adds an empty transparent picture of the given size and returns it for drawing.
    Canvas& add(const std::string& name, int width, int height);
    const std::vector<Frame>& frames() const { return frames_; }
    const Frame* find(const std::string& name) const;

private:
    std::vector<Frame> frames_;
};
