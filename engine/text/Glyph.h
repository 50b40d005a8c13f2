// Where one character's picture lies in a font's page textures and how it sits against the pen.
#pragma once

namespace eng {

struct GlyphQuad {
    // Page index, or -1 when there is nothing to draw (spaces).
    int page = -1;
    // Rectangle in the page, in pixels, origin top-left.
    int x = 0, y = 0, w = 0, h = 0;
    // Top-left corner of the quad relative to the pen on the baseline, y up: the quad spans
    // [pen.x + left, pen.x + left + w] × [baseline + top - h, baseline + top].
    float left = 0, top = 0;
};

struct Glyph {
    float advance = 0;
    GlyphQuad fill;
    // The outlined picture drawn beneath the fill; page -1 when the font has no outline.
    GlyphQuad outline;
};

}  // namespace eng
