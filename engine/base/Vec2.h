// A point or offset in 2D, in floats.
#pragma once

#include <cmath>

namespace eng {

// A small value type whose arithmetic works on each component and, apart from += and -=, leaves
// its operands unchanged. Equality is exact, with no tolerance, so positions reached by different
// roundings can compare unequal.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec2&) const = default;

    // Uses hypot so that squaring large components does not overflow on the way; (3, 4) gives 5.
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Zero for perpendicular vectors and negative when they point more than 90 degrees apart.
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

}  // namespace eng
