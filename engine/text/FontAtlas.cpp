/*
 * Renders characters of a font file on demand with SDL_ttf and packs them into texture pages.
 * getOrCreate shares one atlas per path, size and outline; getGlyph renders a character at its
 * first request, addToPage trims the picture to its inked pixels, and reserve finds room for it.
 * Pages fill in rows called shelves, and only the last page takes new glyphs: it is enlarged
 * first, and another is started when that fails. Enlarging replaces the page's texture and raises
 * generation_, while page indices and pixel rectangles already given out stay valid.
 */
#include "engine/text/FontAtlas.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/render/Texture.h"

namespace eng {

namespace {

// Pages start small and double one side at a time up to the maximum, so a font with few characters
// in use takes little memory.
constexpr int kFirstPageSize = 256;
constexpr int kMaxPageSize = 2048;
// Empty pixels kept around each glyph so that filtering never picks up a neighbour.
constexpr int kPadding = 2;

using AtlasKey = std::tuple<std::string, int, int>;

std::map<AtlasKey, RefPtr<FontAtlas>>& atlasCache() {
    // Never destroyed: atlases hold textures that must not outlive the video subsystem at exit.
    static auto* cache = new std::map<AtlasKey, RefPtr<FontAtlas>>();
    return *cache;
}

bool ensureTtf() {
    // TTF_Init counts its calls, so asking first avoids raising the count with every atlas.
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        eng::logError("FontAtlas: TTF_Init failed: %s", TTF_GetError());
        return false;
    }
    return true;
}

}  // namespace

FontAtlas* FontAtlas::getOrCreate(const std::string& fontPath, int pixelSize, int outline) {
    // Clamping comes before the key is built, so sizes 0 and 1 share one atlas, as do outlines -1
    // and 0.
    pixelSize = std::max(1, pixelSize);
    outline = std::max(0, outline);
    auto& cache = atlasCache();
    const AtlasKey key{fontPath, pixelSize, outline};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    auto* atlas = new FontAtlas();
    if (!atlas->init(fontPath, pixelSize, outline)) {
        // Releasing the only reference runs the destructor, which closes whichever fonts init had
        // managed to open.
        atlas->release();
        return nullptr;
    }
    cache.emplace(key, atlas);
    atlas->release();  // the cache holds the one reference
    return atlas;
}

void FontAtlas::purgeCache() {
    // An atlas that nobody else holds a reference to is destroyed here, with its fonts and pages,
    // so bare pointers from getOrCreate must not be used afterwards.
    atlasCache().clear();
}

bool FontAtlas::init(const std::string& fontPath, int pixelSize, int outline) {
    if (!ensureTtf()) return false;
    font_ = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!font_) {
        eng::logError("FontAtlas: cannot open font \"%s\": %s", fontPath.c_str(), TTF_GetError());
        return false;
    }
    // The outline is a setting of the whole TTF_Font, so a second handle carries it; on font_ it
    // would thicken the fill as well and change the metrics read below.
    if (outline > 0) {
        outlineFont_ = TTF_OpenFont(fontPath.c_str(), pixelSize);
        if (!outlineFont_) {
            eng::logError("FontAtlas: cannot open font \"%s\": %s", fontPath.c_str(), TTF_GetError());
            return false;
        }
        TTF_SetFontOutline(outlineFont_, outline);
    }
    outline_ = outline;
    lineHeight_ = static_cast<float>(TTF_FontLineSkip(font_));
    ascent_ = static_cast<float>(TTF_FontAscent(font_));
    return true;
}

FontAtlas::~FontAtlas() {
    if (outlineFont_) TTF_CloseFont(outlineFont_);
    if (font_) TTF_CloseFont(font_);
}

Texture* FontAtlas::getPage(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(index)].texture.get();
}

float FontAtlas::getKerning(char32_t previous, char32_t c) {
    // Kerning comes from the plain font, so an outline does not alter the spacing.
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font_, previous, c));
}

const Glyph& FontAtlas::getGlyph(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph glyph;
    // Control characters (a carriage return before a newline, say) draw nothing and take no room; a tab
    // is as wide as four spaces.
    if (c < 0x20 || c == 0x7F) {
        // The recursion ends at once because a space is not below 0x20. It also caches the space
        // as a side effect.
        if (c == U'\t') glyph.advance = 4 * getGlyph(U' ').advance;
        return glyphs_.emplace(c, glyph).first->second;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, c, &minX, &maxX, &minY, &maxY, &advance) == 0)
        glyph.advance = static_cast<float>(advance);
    // The rendered surface starts at the line's top, and at the pen unless the glyph reaches left of it.
    const float originLeft = static_cast<float>(std::min(0, minX));
    // Blended rendering puts the glyph's coverage in the alpha channel, which addToPage scans for
    // ink.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* fill = TTF_RenderGlyph32_Blended(font_, c, white);
    if (fill) {
        addToPage(fill, originLeft, ascent_, glyph.fill);
        if (outlineFont_) {
            if (SDL_Surface* outlined = TTF_RenderGlyph32_Blended(outlineFont_, c, white)) {
                // The outlined picture is larger by the outline on every side, centred on the fill's.
                const float dx = static_cast<float>(outlined->w - fill->w) / 2;
                const float dy = static_cast<float>(outlined->h - fill->h) / 2;
                // For a fill 40 pixels high and an outlined picture of 44, dy is 2, so with an
                // ascent of 30 the surface's top lies 32 pixels above the baseline.
                addToPage(outlined, originLeft - dx, ascent_ + dy, glyph.outline);
                SDL_FreeSurface(outlined);
            }
        }
        SDL_FreeSurface(fill);
    }
    // The glyph is stored even when measuring or rendering failed, so a character the font cannot
    // draw is not tried again each time.
    return glyphs_.emplace(c, glyph).first->second;
}

void FontAtlas::addToPage(SDL_Surface* rendered, float originLeft, float originTop, GlyphQuad& quad) {
    // After the conversion each pixel is four bytes in the order R, G, B, A on any platform, so
    // alpha is byte 3 and rows can be copied straight into the page.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    // Only the inked part goes into the page.
    int inkLeft = rgba->w, inkRight = -1, inkTop = rgba->h, inkBottom = -1;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
        }
    }
    int page = -1, px = 0, py = 0;
    const int w = inkRight - inkLeft + 1, h = inkBottom - inkTop + 1;
    // A picture without ink, such as a space, leaves inkRight at -1; the test comes first so that
    // its meaningless w and h never reach reserve. The quad then keeps its defaults, as it does
    // when no room is found.
    if (inkRight >= 0 && reserve(w, h, page, px, py)) {
        Page& target = pages_[static_cast<std::size_t>(page)];
        SDL_Surface* surface = target.texture->getSurface();
        for (int y = 0; y < h; ++y)
            std::memcpy(
                static_cast<std::uint8_t*>(surface->pixels) + (py + y) * surface->pitch + px * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + (inkTop + y) * rgba->pitch + inkLeft * 4,
                static_cast<std::size_t>(w) * 4);
        target.texture->markDirty();
        quad.page = page;
        quad.x = px, quad.y = py, quad.w = w, quad.h = h;
        quad.left = originLeft + static_cast<float>(inkLeft);
        // top counts upward from the baseline: an origin of 30 with 8 blank rows above the ink
        // gives 22.
        quad.top = originTop - static_cast<float>(inkTop);
    }
    SDL_FreeSurface(rgba);
}

FontAtlas::Page FontAtlas::newPage(int width, int height) {
    Page page;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // Failure is reported as a page without a texture, which callers must test for.
    if (!surface) return page;
    // Padding pixels are never written later, so they stay transparent only because the page is
    // cleared here.
    SDL_memset(surface->pixels, 0, static_cast<std::size_t>(surface->h * surface->pitch));
    page.texture.reset(Texture::createWithSurface(surface));
    page.width = width;
    page.height = height;
    return page;
}

bool FontAtlas::growPage(Page& page) {
    if (page.width >= kMaxPageSize && page.height >= kMaxPageSize) return false;
    // The width doubles while the page is square, then the height catches up: 256x256, 512x256,
    // 512x512 and so on to 2048x2048.
    const int width = page.height < page.width ? page.width : std::min(kMaxPageSize, page.width * 2);
    const int height = page.height < page.width ? page.height * 2 : page.height;
    Page larger = newPage(width, height);
    if (!larger.texture) return false;
    SDL_Surface* from = page.texture->getSurface();
    SDL_Surface* to = larger.texture->getSurface();
    // Pixels keep their coordinates, which keeps existing quads correct. Rows are copied singly
    // because the wider surface has a larger pitch.
    for (int y = 0; y < page.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(to->pixels) + y * to->pitch,
                    static_cast<const std::uint8_t*>(from->pixels) + y * from->pitch,
                    static_cast<std::size_t>(page.width) * 4);
    larger.texture->markDirty();
    // Packing goes on from the same shelf, now with more room to the right or below.
    larger.shelfX = page.shelfX, larger.shelfY = page.shelfY, larger.shelfHeight = page.shelfHeight;
    page = std::move(larger);
    ++generation_;
    return true;
}

bool FontAtlas::reserve(int w, int h, int& pageIndex, int& x, int& y) {
    // A glyph too big for the largest page would never fit, and the loop below would add pages
    // without end.
    if (w + kPadding > kMaxPageSize || h + kPadding > kMaxPageSize) return false;
    if (pages_.empty()) {
        pages_.push_back(newPage(kFirstPageSize, kFirstPageSize));
        if (!pages_.back().texture) return false;
    }
    for (;;) {
        // Fetched anew on each pass, since push_back may move the pages. The cursor is worked on
        // in copies, so a failed try leaves the shelf unchanged for the enlarged page.
        Page& page = pages_.back();
        int px = page.shelfX, py = page.shelfY, shelfHeight = page.shelfHeight;
        // On a 256 wide page with shelfX 240, shelfY 0 and shelfHeight 30, a 20x24 glyph needs 262
        // columns, so it opens a new shelf at y = 30 and lands at (1, 31).
        if (px + w + kPadding > page.width) {
            px = 0;
            py += shelfHeight;
            shelfHeight = 0;
        }
        if (px + w + kPadding <= page.width && py + h + kPadding <= page.height) {
            page.shelfX = px + w + kPadding;
            page.shelfY = py;
            // A shelf is as high as its tallest glyph plus padding, so the next shelf starts clear
            // of all of them.
            page.shelfHeight = std::max(shelfHeight, h + kPadding);
            pageIndex = static_cast<int>(pages_.size() - 1);
            // Half the padding goes before the glyph and half after it, which leaves two empty
            // pixels between neighbours and one at the page's edge.
            x = px + kPadding / 2;
            y = py + kPadding / 2;
            return true;
        }
        if (!growPage(page)) {
            pages_.push_back(newPage(kFirstPageSize, kFirstPageSize));
            if (!pages_.back().texture) {
                pages_.pop_back();
                return false;
            }
        }
    }
}

}  // namespace eng
