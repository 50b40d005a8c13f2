/*
 * Draws a percentage of a sprite's picture by building its own mesh in place of the full quad. The
 * setters store clamped values and mark the geometry dirty; buildGeometry then makes either one
 * smaller rectangle or a triangle fan around the midpoint. Texture coordinates are taken from each
 * vertex's position, so the picture is cut and not squeezed.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace eng {

ProgressTimer::ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = createAutoreleased<ProgressTimer>();
    timer->setSprite(sprite);
    return timer;
}

// Copies the look at the time of the call; a later change to the sprite's colour, opacity or flips
// needs another call. Null only clears the texture, which leaves buildGeometry nothing to build.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_.reset(sprite);
    if (!sprite) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    if (sprite->getSpriteFrame()) {
        setSpriteFrame(sprite->getSpriteFrame());
    } else {
        setTexture(sprite->getTexture());
        setTextureRect(sprite->getTextureRect(), sprite->isTextureRectRotated(), sprite->getContentSize());
    }
    setColor(sprite->getColor());
    setOpacity(sprite->getOpacity());
    setFlippedX(sprite->isFlippedX());
    setFlippedY(sprite->isFlippedY());
    setBlendMode(sprite->getBlendMode());
    markGeometryDirty();
}

void ProgressTimer::setType(Type type) {
    if (type == type_) return;
    type_ = type;
    markGeometryDirty();
}

void ProgressTimer::setPercentage(float percentage) {
    percentage = std::clamp(percentage, 0.0f, 100.0f);
    if (percentage == percentage_) return;
    percentage_ = percentage;
    markGeometryDirty();
}

// Clamping keeps the midpoint inside the picture, which the edge search in buildRadial relies on.
void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    markGeometryDirty();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
    markGeometryDirty();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    if (reverse == reverse_) return;
    reverse_ = reverse;
    markGeometryDirty();
}

bool ProgressTimer::buildGeometry(std::vector<Vertex>& vertices, std::vector<int>& indices) {
    const Rect area = getPictureRect();
    if (!getTexture() || percentage_ <= 0 || area.size.width <= 0 || area.size.height <= 0) return true;
    if (type_ == Type::Bar)
        buildBar(area, vertices, indices);
    else
        buildRadial(area, vertices, indices);
    return true;
}

void ProgressTimer::buildBar(const Rect& area, std::vector<Vertex>& vertices,
                             std::vector<int>& indices) const {
    // Per axis the shown fraction is (1 − rate) + rate × p, placed so that the midpoint stays put.
    const float p = percentage_ / 100;
    // With midpoint (0, 0.5), rate (1, 0) and 25 %, shown is (0.25, 1) and lo is (0, 0): the left
    // quarter at full height. Midpoint x 0.5 would give lo.x 0.375, a strip from 37.5 % to 62.5 %
    // of the width.
    const Vec2 shown{1 - barChangeRate_.x + barChangeRate_.x * p,
                     1 - barChangeRate_.y + barChangeRate_.y * p};
    const Vec2 lo{midpoint_.x * (1 - shown.x), midpoint_.y * (1 - shown.y)};
    const float x0 = area.origin.x + lo.x * area.size.width;
    const float x1 = x0 + shown.x * area.size.width;
    const float y0 = area.origin.y + lo.y * area.size.height;
    const float y1 = y0 + shown.y * area.size.height;
    if (x1 <= x0 || y1 <= y0) return;
    for (const Vec2 corner : {Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)})
        vertices.push_back({corner, Color4B(), texCoordAt(corner)});
    // Indices count from 0, here and in buildRadial, so the vertex list must arrive empty.
    indices.insert(indices.end(), {0, 1, 2, 2, 1, 3});
}

void ProgressTimer::buildRadial(const Rect& area, std::vector<Vertex>& vertices,
                                std::vector<int>& indices) const {
    constexpr float kTurn = 2 * std::numbers::pi_v<float>;
    const float x0 = area.getMinX(), x1 = area.getMaxX(), y0 = area.getMinY(), y1 = area.getMaxY();
    const Vec2 centre{x0 + midpoint_.x * area.size.width, y0 + midpoint_.y * area.size.height};
    const float side = reverse_ ? -1.0f : 1.0f;
    // Angle of a point seen from the centre, clockwise from straight up (counter-clockwise when reversed).
    auto angleOf = [&](Vec2 p) {
        // With x passed first, atan2 measures from straight up towards +x; negative results move
        // up a full turn to give [0, kTurn).
        float a = std::atan2(side * (p.x - centre.x), p.y - centre.y);
        return a < 0 ? a + kTurn : a;
    };
    // Where the ray at that angle leaves the rectangle.
    auto edgePoint = [&](float angle) {
        const Vec2 d{side * std::sin(angle), std::cos(angle)};
        float t = std::numeric_limits<float>::max();
        // The nearest side hit wins; an axis the ray barely moves along is skipped to avoid
        // dividing by almost zero.
        if (d.x > 1e-6f) t = std::min(t, (x1 - centre.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (x0 - centre.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (y1 - centre.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (y0 - centre.y) / d.y);
        return Vec2(centre.x + d.x * t, centre.y + d.y * t);
    };

    const float sweep = percentage_ / 100 * kTurn;
    struct Corner {
        Vec2 point;
        float angle;
    } corners[4] = {{{x1, y1}, 0}, {{x1, y0}, 0}, {{x0, y0}, 0}, {{x0, y1}, 0}};
    for (Corner& c : corners)
        c.angle = angleOf(c.point);
    // The corners' order round the centre depends on midpoint and direction, and the fan needs
    // rising angles.
    std::sort(std::begin(corners), std::end(corners),
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });

    auto add = [&](Vec2 p) { vertices.push_back({p, Color4B(), texCoordAt(p)}); };
    add(centre);
    add(edgePoint(0));
    // At 25 % with a central midpoint on a square, only the top-right corner (45°) lies inside the
    // 90° sweep, giving four vertices and two triangles.
    for (const Corner& c : corners)
        if (c.angle > 0 && c.angle < sweep) add(c.point);
    // A full turn reuses the starting point, so rounding in sin and cos can't leave a sliver open.
    add(percentage_ >= 100 ? edgePoint(0) : edgePoint(sweep));
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
}

}  // namespace eng
