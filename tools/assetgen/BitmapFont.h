// The bitmap font for the battle's floating numbers, rasterised from the game's TrueType font:
// white glyphs with a dark outline baked in (labels tint the white), written as a glyph texture
// and an AngelCode text .fnt file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/FontFace.h"

class BitmapFont {
public:
    // The characters the numbers and short texts need.
    static const char* characters();

    bool build(const FontFace& font);
    // Writes DIR/NAME.png and DIR/NAME.fnt.
    bool write(const std::string& dir, const std::string& name) const;
    // The text laid out from the glyph texture the way a label does, for looking at.
    std::unique_ptr<Canvas> sample(const std::string& text) const;

private:
    struct Glyph {
        char ch;
        int x, y, w, h;
        int xoffset, yoffset, xadvance;
    };
    const Glyph* find(char c) const;

    std::vector<Glyph> glyphs_;
    std::unique_ptr<Canvas> texture_;
    int lineHeight_ = 0;
    int base_ = 0;
};
