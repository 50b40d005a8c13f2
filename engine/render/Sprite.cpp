/*
 * Shows a picture from a texture, a file or a sprite frame as a quad or as a subclass's mesh. The
 * setters for textures, frames and rectangles end in setPicture, which stores the picture, marks
 * the geometry dirty and usually takes over the content size. The next draw rebuilds the geometry
 * in node space through rebuildGeometry, then applies transform, colour and opacity and hands the
 * triangles to the renderer. Moving, tinting or fading a sprite therefore needs no rebuild.
 */
#include "engine/render/Sprite.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// Multiplies two channels as fractions of 255, rounded to nearest: 128 by 128 gives (16384 + 127)
// / 255 = 64, and 255 leaves the other value unchanged. The product is computed as int, so it does
// not overflow.
inline std::uint8_t mul8(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Scratch space for transformed meshes; drawing is single-threaded, and reusing it keeps frames free of
// allocations.
std::vector<Vertex>& meshScratch() {
    static std::vector<Vertex> scratch;
    return scratch;
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = create();
    sprite->initWithFile(file);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* sprite = create();
    sprite->initWithSpriteFrameName(name);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = create();
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = create();
    sprite->initWithTexture(texture);
    return sprite;
}

bool Sprite::init() {
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logError(
            "Sprite::setSpriteFrame: the frame is null, so the sprite keeps its picture; look the frame "
            "up in the sprite-frame cache first");
        return;
    }
    // The sprite may hold the last reference to this very frame. setPicture drops frame_ before it
    // copies the rectangle, which it receives by reference from the frame, so the frame has to be
    // kept alive across the call.
    RefPtr<SpriteFrame> keep(frame);
    setPicture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
               frame->getOriginalSize());
    // Comes after setPicture, which clears frame_.
    frame_ = keep;
}

void Sprite::setSpriteFrame(const std::string& name) {
    // A missing name is logged by the lookup, once.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        setSpriteFrame(frame);
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        setPicture(nullptr, {}, false, {}, {});
        return;
    }
    const Size size = texture->getContentSize();
    setPicture(texture, Rect({0, 0}, size), false, {}, size);
}

void Sprite::setTexture(const std::string& file) {
    if (Texture* texture = TextureCache::getInstance()->addImage(file)) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size originalSize) {
    // The zero offset centres the rectangle in the original size. The width alone decides whether
    // an original size was given.
    setPicture(texture_.get(), rect, rotated, {}, originalSize.width > 0 ? originalSize : rect.size);
}

// Clears frame_, so a picture set as a texture or rectangle reports no frame; setSpriteFrame puts
// its frame back afterwards. The geometry is marked dirty here as well as in onContentSizeChanged,
// because a subclass that keeps its size skips setContentSize.
void Sprite::setPicture(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    texture_.reset(texture);
    frame_.reset();
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    markGeometryDirty();
    if (!keepsContentSizeOnPictureChange()) setContentSize(originalSize);
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    markGeometryDirty();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    markGeometryDirty();
}

// Centres the trimmed picture in the original size, then shifts it by the offset, whose sign turns
// with a flip. An original of 100 x 80 with a trimmed 60 x 40 and offset (10, -5) gives origin
// (30, 15); flipped in x it becomes (10, 15), the mirror image within the 100.
Rect Sprite::getPictureRect() const {
    const float ox = flippedX_ ? -offset_.x : offset_.x;
    const float oy = flippedY_ ? -offset_.y : offset_.y;
    return {(originalSize_.width - rect_.size.width) / 2 + ox,
            (originalSize_.height - rect_.size.height) / 2 + oy, rect_.size.width, rect_.size.height};
}

Vec2 Sprite::texCoordAt(Vec2 localPoint) const {
    if (!texture_) return {};
    const Rect picture = getPictureRect();
    const float w = rect_.size.width, h = rect_.size.height;
    float fx = std::clamp(localPoint.x - picture.origin.x, 0.0f, w);
    float fy = std::clamp(localPoint.y - picture.origin.y, 0.0f, h);
    if (flippedX_) fx = w - fx;
    if (flippedY_) fy = h - fy;
    // Upright pictures run down the texture from the rect's top; turned ones (90° clockwise) have the
    // picture's left edge along the rect's top and its bottom edge down the rect's left.
    const float px = rotated_ ? rect_.origin.x + fy : rect_.origin.x + fx;
    // For a rect at (10, 20) of size 40 x 30, the picture's bottom-left corner maps to pixel (10,
    // 50) when upright and to (10, 20) when rotated; its top-left corner maps to (10, 20) and (40,
    // 20). The division below turns pixels into fractions of the texture.
    const float py = rotated_ ? rect_.origin.y + fx : rect_.origin.y + (h - fy);
    return {px / static_cast<float>(texture_->getPixelsWide()),
            py / static_cast<float>(texture_->getPixelsHigh())};
}

void Sprite::rebuildGeometry() {
    // Cleared before the hook runs, so a buildGeometry that calls markGeometryDirty gets another
    // rebuild on the next draw.
    geometryDirty_ = false;
    meshVertices_.clear();
    meshIndices_.clear();
    // The answer is kept and selects the path in draw until the next rebuild.
    customGeometry_ = buildGeometry(meshVertices_, meshIndices_);
    if (customGeometry_) return;
    const Rect r = getPictureRect();
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()},
                             {r.getMaxX(), r.getMinY()},
                             {r.getMinX(), r.getMaxY()},
                             {r.getMaxX(), r.getMaxY()}};
    // The colour stored here is a placeholder; draw fills in the displayed colour for the quad.
    for (int i = 0; i < 4; ++i)
        quad_[i] = {corners[i], Color4B(), texCoordAt(corners[i])};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t) {
    if (geometryDirty_) rebuildGeometry();
    const Color3B c = getDisplayedColor();
    const std::uint8_t a = getDisplayedOpacity();
    if (customGeometry_) {
        if (meshVertices_.empty() || meshIndices_.empty()) return;
        // The cached mesh stays in node space and the transformed copy goes to scratch, which the
        // next sprite with its own mesh overwrites.
        std::vector<Vertex>& out = meshScratch();
        out.resize(meshVertices_.size());
        for (std::size_t i = 0; i < meshVertices_.size(); ++i) {
            const Vertex& v = meshVertices_[i];
            out[i].position = t.apply(v.position);
            out[i].color = {mul8(v.color.r, c.r), mul8(v.color.g, c.g), mul8(v.color.b, c.b),
                            mul8(v.color.a, a)};
            out[i].texCoord = v.texCoord;
        }
        renderer.drawTriangles(texture_.get(), blend_, out.data(), out.size(), meshIndices_.data(),
                               meshIndices_.size());
        return;
    }
    // Unlike a custom mesh, the plain quad is not drawn without a texture.
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Color4B color(c, a);
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].position = t.apply(quad_[i].position);
        corners[i].color = color;
        corners[i].texCoord = quad_[i].texCoord;
    }
    renderer.drawQuad(texture_.get(), blend_, corners);
}

}  // namespace eng
