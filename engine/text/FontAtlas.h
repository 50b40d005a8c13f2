// A TrueType font at one pixel size and outline width, with its glyphs rasterised on demand into shared
// page textures; one atlas per (font file, size, outline) is shared by every label using it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/text/FontSource.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class Texture;

class FontAtlas : public FontSource {
public:
    // The shared atlas; null (logged with the file name) when the font cannot be opened. The result is
    // owned by the cache: retain it to keep it past purgeCache().
    static FontAtlas* getOrCreate(const std::string& fontPath, int pixelSize, int outline);
    // Drops the cache's references (tests, low memory); atlases still retained by labels live on.
    static void purgeCache();

    ~FontAtlas() override;

    // Glyphs are rasterised into a page on first use.
    const Glyph& getGlyph(char32_t c) override;
    float getKerning(char32_t previous, char32_t c) override;
    float getLineHeight() const override { return lineHeight_; }
    float getAscent() const override { return ascent_; }
    int getOutline() const { return outline_; }

    Texture* getPage(int index) const override;
    std::size_t getPageCount() const { return pages_.size(); }
    // Changes whenever a page is replaced by a larger one, which moves texture coordinates.
    unsigned getGeneration() const override { return generation_; }

private:
    struct Page {
        RefPtr<Texture> texture;
        int width = 0, height = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };

    FontAtlas() = default;
    bool init(const std::string& fontPath, int pixelSize, int outline);
    // Copies a rendered glyph's ink into a page; fills the quad (relative to the surface's top-left, which
    // is at originX/originY from the pen and baseline).
    void addToPage(SDL_Surface* rendered, float originLeft, float originTop, GlyphQuad& quad);
    bool reserve(int w, int h, int& page, int& x, int& y);
    bool growPage(Page& page);
    Page newPage(int width, int height);

    TTF_Font* font_ = nullptr;
    TTF_Font* outlineFont_ = nullptr;
    int outline_ = 0;
    float lineHeight_ = 0;
    float ascent_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    unsigned generation_ = 0;
};

}  // namespace eng
