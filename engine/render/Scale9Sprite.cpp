/*
 * Replaces the plain quad of Sprite with a grid of sixteen vertices and up to nine cells. The
 * factories store the insets and then load the picture; buildGeometry runs on the next draw after
 * a change, cuts the picture into source columns and rows and lays them over the content size.
 * Texture coordinates come from texCoordAt, which handles packer rotation and flips.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>

namespace eng {

namespace {

// Two caps that do not fit the length shrink in proportion, leaving no middle.
void fitCaps(float length, float& first, float& last) {
    // A length of 30 with caps of 20 and 40 gives 10 and 20. The last cap is the remainder, so
    // that the two add up to the length.
    const float sum = first + last;
    if (sum > length && sum > 0) {
        first *= length / sum;
        last = length - first;
    }
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return createAutoreleased<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto* sprite = create();
    sprite->capInsets_ = capInsets;
    sprite->initWithFile(file);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* sprite = create();
    sprite->capInsets_ = capInsets;
    sprite->initWithSpriteFrameName(name);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* sprite = create();
    sprite->capInsets_ = capInsets;
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    markGeometryDirty();
}

bool Scale9Sprite::buildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) {
    // True with empty vectors makes Sprite::draw draw nothing; false would bring back the plain
    // quad.
    if (!getTexture()) return true;
    const Size picture = getTextureRect().size;
    const Size size = getContentSize();
    if (picture.width <= 0 || picture.height <= 0 || size.width <= 0 || size.height <= 0) return true;

    float left, right, top, bottom;
    if (capInsets_.size.width <= 0 && capInsets_.size.height <= 0 && capInsets_.origin == Vec2()) {
        left = right = picture.width / 3;
        top = bottom = picture.height / 3;
    } else {
        left = std::clamp(capInsets_.origin.x, 0.0f, picture.width);
        top = std::clamp(capInsets_.origin.y, 0.0f, picture.height);
        // The upper bound is what the first cap left over, so it is never negative and the cuts
        // stay in order even when the insets reach outside the picture. In a picture 50 wide, x 10
        // and width 20 give caps of 10 and 20.
        right = std::clamp(picture.width - capInsets_.getMaxX(), 0.0f, picture.width - left);
        bottom = std::clamp(picture.height - capInsets_.getMaxY(), 0.0f, picture.height - top);
    }
    // Source columns and rows in the picture (y up), then where they land in the node.
    const float srcX[4] = {0, left, picture.width - right, picture.width};
    // Insets count down from the top but these rows run upwards, so the bottom cap comes first.
    const float srcY[4] = {0, bottom, picture.height - top, picture.height};
    float dl = left, dr = right, db = bottom, dt = top;
    fitCaps(size.width, dl, dr);
    fitCaps(size.height, db, dt);
    const float dstX[4] = {0, dl, size.width - dr, size.width};
    const float dstY[4] = {0, db, size.height - dt, size.height};

    const Vec2 origin = getPictureRect().origin;
    vertices.reserve(16);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            vertices.push_back(
                {{dstX[col], dstY[row]}, Color4B(), texCoordAt(origin + Vec2(srcX[col], srcY[row]))});
    indices.reserve(54);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A cell without width or height, such as the middle after fitCaps shrank the caps,
            // gets no triangles.
            if (dstX[col + 1] <= dstX[col] || dstY[row + 1] <= dstY[row]) continue;
            const int bl = row * 4 + col, br = bl + 1, tl = bl + 4, tr = tl + 1;
            indices.insert(indices.end(), {bl, br, tl, tl, br, tr});
        }
    return true;
}

}  // namespace eng
