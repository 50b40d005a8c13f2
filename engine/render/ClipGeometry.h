// Clipping of pixel-space triangles and upright rectangles to a rectangle before they reach SDL, so
// that geometry off the visible area costs nothing to rasterise.
#pragma once

struct SDL_FPoint;
struct SDL_Vertex;

namespace eng {

struct ClipBounds {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Which sides of the bounds a point lies beyond, one bit a side: zero inside, and a bit shared by
// every corner of a shape means the shape is wholly outside.
unsigned outcode(const SDL_FPoint& point, const ClipBounds& bounds);

// The part of triangle abc inside the bounds as a convex polygon of at most kMaxClippedCorners corners,
// colours and texture coordinates interpolated along the cut edges; returns the corner count (0 when
// nothing is left, else 3 or more).
constexpr int kMaxClippedCorners = 7;
int clipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const ClipBounds& bounds,
                 SDL_Vertex out[kMaxClippedCorners]);

// An upright rectangle's corners (bottom-left, bottom-right, top-left, top-right in the quad's own
// order, its edges horizontal and vertical) moved in to the bounds, with colours and texture
// coordinates interpolated across the rectangle, so that it stays a rectangle of two triangles. A
// textured one keeps the texels the bounds cut through and one more on each side, so it may still
// reach a texel past the bounds. False, the corners unchanged, when the corners do not form an upright
// rectangle of some area.
bool clipUprightRectangle(SDL_Vertex corners[4], const ClipBounds& bounds, int texturePixelsWide,
                          int texturePixelsHigh);

}  // namespace eng
