// What a label needs from a font, TrueType atlas or bitmap font alike: glyphs on page textures, kerning
// and line metrics, in the font's own pixels.
#pragma once

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/text/Glyph.h"

namespace eng {

class Texture;

class FontSource : public Ref {
public:
    // The glyph of a code point; a glyph with no quads and zero advance when the font lacks it. The
    // reference stays valid until the next getGlyph call.
    virtual const Glyph& getGlyph(char32_t c) = 0;
    virtual float getKerning(char32_t previous, char32_t c) = 0;
    virtual float getLineHeight() const = 0;
    // Distance from the top of a line to its baseline.
    virtual float getAscent() const = 0;
    virtual Texture* getPage(int index) const = 0;
    // Changes whenever page textures are replaced (texture coordinates must then be rebuilt).
    virtual unsigned getGeneration() const { return 0; }
};

}  // namespace eng
