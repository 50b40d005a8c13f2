/*
 * Builds sprite frames, autoreleased, so a caller that wants to keep one must take its own
 * reference.
 */
#include "engine/render/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    auto* frame = new SpriteFrame();
    frame->texture_.reset(texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    // Both sides must be positive; otherwise the rect's size is used.
    frame->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

}  // namespace eng
