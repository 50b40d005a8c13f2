// A bitmap font read from an AngelCode text .fnt file (info, common, page, char and kerning lines) with
// its page pictures beside the file; shared per file by every label using it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/text/FontSource.h"

namespace eng {

class BitmapFont : public FontSource {
public:
    struct CharInfo {
        int x = 0, y = 0, width = 0, height = 0;
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    struct Description {
        std::string face;
        int size = 0;  // the "info size" the font was made at; may be negative (pixel height) in some tools
        int lineHeight = 0;
        int base = 0;  // baseline distance from the top of a line
        int scaleW = 0, scaleH = 0;
        std::vector<std::string> pages;  // file names by page id
        std::unordered_map<char32_t, CharInfo> chars;
        std::unordered_map<std::uint64_t, int> kernings;  // (first << 32 | second) → amount
    };

    // Reads the text form. False when the "common" line, every page or every char is missing, or a page id
    // is out of range.
    static bool parse(const std::string& text, Description& out);

    // The shared font of a .fnt file (through FileUtils); null, logged with the file name, when the file
    // or one of its pages cannot be loaded or its line height or base is beyond ±4096 pixels. Chars that
    // lie outside their page or whose offsets or advance are beyond ±4096 pixels, and kernings beyond
    // that, are left out (logged).
    static BitmapFont* getOrCreate(const std::string& fntFile);
    static void purgeCache();

    const Description& getDescription() const { return description_; }
    // The size the font was made at, in pixels (the line height when the file gives none).
    float getNativeSize() const;

    const Glyph& getGlyph(char32_t c) override;
    float getKerning(char32_t previous, char32_t c) override;
    float getLineHeight() const override { return static_cast<float>(description_.lineHeight); }
    float getAscent() const override { return static_cast<float>(description_.base); }
    Texture* getPage(int index) const override;

private:
    BitmapFont() = default;

    Description description_;
    std::vector<RefPtr<Texture>> pages_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_;
};

}  // namespace eng
