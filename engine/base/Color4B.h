// An RGBA colour in bytes.
#pragma once

#include <cstdint>

#include "engine/base/Color3B.h"

namespace eng {

// Adds an alpha byte to the RGB colour, defaulting to opaque white, and converts to and from
// Color3B.
struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, std::uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    // Drops alpha without blending it in, so {255, 0, 0, 128} gives plain {255, 0, 0}.
    constexpr Color3B rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace eng
