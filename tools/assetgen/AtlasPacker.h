// Packs named pictures into one texture (shelf packing, no rotation, edges extruded into a
// 2-pixel gap so filtered sampling never bleeds) and writes the texture and its atlas plist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FrameList.h"

struct AtlasRect {
    std::string name;
    int x, y, w, h;
};

class AtlasPacker {
public:
    // Lays the frames out on a texture of the given width; false when they need more than maxHeight.
    bool pack(const FrameList& frames, int width, int maxHeight);
    bool writeTexture(const std::string& path) const;
    bool writePlist(const std::string& path, const std::string& textureFileName) const;

    const std::vector<AtlasRect>& rects() const { return rects_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void extrude(const AtlasRect& r);

    std::vector<AtlasRect> rects_;
    std::unique_ptr<Canvas> texture_;
    int width_ = 0;
    int height_ = 0;
};
