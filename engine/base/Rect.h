// An axis-aligned rectangle given by its lower-left origin and size.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace eng {

// A rectangle value that stores only origin and size and computes its other edges and its centre
// on request, so either field can be changed freely. The tests compare minimum with maximum edges
// and so expect a width and height that are not negative.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    // Edges count as inside.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and reports an overlap if there is none. Touching counts:
    // with equal y spans, x spans 0 to 10 and 10 to 20 intersect, but 0 to 10 and 11 to 20 do not.
    constexpr bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace eng
