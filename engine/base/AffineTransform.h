// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace eng {

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // this after other: (this * other)(p) == this(other(p)).
    AffineTransform operator*(const AffineTransform& other) const;
    AffineTransform inverse() const;
    bool operator==(const AffineTransform&) const = default;
};

}  // namespace eng
