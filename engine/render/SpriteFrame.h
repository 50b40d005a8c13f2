// A named picture inside a texture: its rectangle in pixels, whether the packer turned it, and where
// its trimmed pixels sit inside the original picture.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // rect: origin at the top-left of the texture, y down, in pixels; its size is the picture's upright
    // size (a rotated frame covers size.height × size.width pixels of the texture, turned 90° clockwise).
    // offset: the trimmed picture's centre relative to the original picture's centre, y up.
    // originalSize: the untrimmed size; zero means the rect's size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false, Vec2 offset = {},
                               Size originalSize = {});

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace eng
