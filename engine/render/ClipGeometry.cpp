#include "engine/render/ClipGeometry.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

enum Side : unsigned { Left = 1, Right = 2, Top = 4, Bottom = 8 };

std::uint8_t mix(std::uint8_t from, std::uint8_t to, float t) {
    return static_cast<std::uint8_t>(
        std::lround(static_cast<float>(from) + (static_cast<float>(to) - from) * t));
}

SDL_Vertex lerp(const SDL_Vertex& from, const SDL_Vertex& to, float t) {
    SDL_Vertex v;
    v.position = {from.position.x + (to.position.x - from.position.x) * t,
                  from.position.y + (to.position.y - from.position.y) * t};
    v.color = {mix(from.color.r, to.color.r, t), mix(from.color.g, to.color.g, t),
               mix(from.color.b, to.color.b, t), mix(from.color.a, to.color.a, t)};
    v.tex_coord = {from.tex_coord.x + (to.tex_coord.x - from.tex_coord.x) * t,
                   from.tex_coord.y + (to.tex_coord.y - from.tex_coord.y) * t};
    return v;
}

// How far inside one side a point is (negative beyond it).
float inside(const SDL_FPoint& p, Side side, const ClipBounds& b) {
    switch (side) {
        case Left:
            return p.x - b.left;
        case Right:
            return b.right - p.x;
        case Top:
            return p.y - b.top;
        case Bottom:
            return b.bottom - p.y;
    }
    return 0;
}

// One pass of polygon clipping against one side; returns the new corner count.
int clipAgainst(Side side, const ClipBounds& bounds, const SDL_Vertex* in, int count, SDL_Vertex* out) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Vertex& from = in[i];
        const SDL_Vertex& to = in[(i + 1) % count];
        const float dFrom = inside(from.position, side, bounds);
        const float dTo = inside(to.position, side, bounds);
        if (dFrom >= 0) out[written++] = from;
        if ((dFrom >= 0) != (dTo >= 0)) out[written++] = lerp(from, to, dFrom / (dFrom - dTo));
    }
    return written;
}

// Bilinear blend of the four corners' colours and texture coordinates at (s, t) of the rectangle
// spanned from corner 0 by the edges towards corners 1 (s) and 2 (t).
SDL_Vertex blend(const SDL_Vertex c[4], float s, float t) {
    const SDL_Vertex bottom = lerp(c[0], c[1], s);
    const SDL_Vertex top = lerp(c[2], c[3], s);
    return lerp(bottom, top, t);
}

}  // namespace

unsigned outcode(const SDL_FPoint& p, const ClipBounds& b) {
    return (p.x < b.left ? Left : 0u) | (p.x > b.right ? Right : 0u) | (p.y < b.top ? Top : 0u) |
           (p.y > b.bottom ? Bottom : 0u);
}

int clipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const ClipBounds& bounds,
                 SDL_Vertex out[kMaxClippedCorners]) {
    // Each side adds at most one corner: 3 → 4 → 5 → 6 → 7.
    SDL_Vertex scratch[kMaxClippedCorners];
    SDL_Vertex* from = out;
    SDL_Vertex* to = scratch;
    from[0] = a;
    from[1] = b;
    from[2] = c;
    int count = 3;
    for (const Side side : {Left, Right, Top, Bottom}) {
        count = clipAgainst(side, bounds, from, count, to);
        std::swap(from, to);
        if (count < 3) return 0;
    }
    // Four passes leave the result where it started.
    return count;
}

bool clipUprightRectangle(SDL_Vertex corners[4], const ClipBounds& bounds, int texturePixelsWide,
                          int texturePixelsHigh) {
    const SDL_FPoint p0 = corners[0].position, p1 = corners[1].position, p2 = corners[2].position,
                     p3 = corners[3].position;
    // The edge towards corner 1 (parameter s) runs along x or y, the one towards corner 2 (t) along
    // the other axis.
    const bool sAlongX = p0.y == p1.y && p0.x == p2.x && p3.x == p1.x && p3.y == p2.y;
    const bool sAlongY = p0.x == p1.x && p0.y == p2.y && p3.y == p1.y && p3.x == p2.x;
    if (!sAlongX && !sAlongY) return false;
    const float sSpan = sAlongX ? p1.x - p0.x : p1.y - p0.y;
    const float tSpan = sAlongX ? p2.y - p0.y : p2.x - p0.x;
    if (sSpan == 0 || tSpan == 0) return false;
    const SDL_Vertex original[4] = {corners[0], corners[1], corners[2], corners[3]};
    const auto textureWide = static_cast<float>(texturePixelsWide);
    const auto textureHigh = static_cast<float>(texturePixelsHigh);

    // The visible range of one parameter, widened to whole texels and one more on each side: the
    // software renderer copies whole texels only, and filtering at the cut sees its neighbours.
    auto visibleRange = [&](float origin, float span, float low, float high, const SDL_Vertex& end,
                            float range[2]) {
        const float a = (low - origin) / span, b = (high - origin) / span;
        range[0] = std::max(0.0f, std::min(a, b));
        range[1] = std::min(1.0f, std::max(a, b));
        const float texelsX = (end.tex_coord.x - original[0].tex_coord.x) * textureWide;
        const float texelsY = (end.tex_coord.y - original[0].tex_coord.y) * textureHigh;
        const bool alongX = std::abs(texelsX) >= std::abs(texelsY);
        const float texels = alongX ? texelsX : texelsY;
        if (texels == 0) return;
        // Texel edges fall on whole values of `at`, which grows with the parameter.
        const float start =
            (alongX ? original[0].tex_coord.x * textureWide : original[0].tex_coord.y * textureHigh) *
            (texels > 0 ? 1.0f : -1.0f);
        const float perParameter = std::abs(texels);
        const float first = std::floor(start + range[0] * perParameter) - 1;
        const float last = std::ceil(start + range[1] * perParameter) + 1;
        range[0] = std::max(0.0f, (first - start) / perParameter);
        range[1] = std::min(1.0f, (last - start) / perParameter);
    };
    float sRange[2], tRange[2];
    if (sAlongX) {
        visibleRange(p0.x, sSpan, bounds.left, bounds.right, original[1], sRange);
        visibleRange(p0.y, tSpan, bounds.top, bounds.bottom, original[2], tRange);
    } else {
        visibleRange(p0.y, sSpan, bounds.top, bounds.bottom, original[1], sRange);
        visibleRange(p0.x, tSpan, bounds.left, bounds.right, original[2], tRange);
    }
    for (int i = 0; i < 4; ++i) {
        const float s = sRange[i & 1], t = tRange[i >> 1];
        corners[i] = blend(original, s, t);
        const float along = p0.x + (sAlongX ? s * sSpan : t * tSpan);
        const float across = p0.y + (sAlongX ? t * tSpan : s * sSpan);
        corners[i].position = {along, across};
    }
    return true;
}

}  // namespace eng
