/*
 * Draws each character once into a fixed-size texture, row by row, and records its cell and the
 * numbers needed to place it. build() must succeed first, because write() and sample() read the
 * texture, glyph list and line metrics it fills. sample() sets a string from the same numbers that
 * write() exports, so wrong metrics become visible.
 */
#include "tools/assetgen/BitmapFont.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/assetgen/Draw.h"

namespace {
constexpr double kSize = 36;    // pixel size of the face
constexpr double kOutline = 3;  // dark rim outside every glyph
// Must not be less than kOutline, or the rim would reach beyond its cell.
constexpr int kPad = 4;         // room for the rim round each glyph cell
constexpr int kTextureWidth = 512;
constexpr int kTextureHeight = 256;
const Rgb kRim = rgb(20, 12, 10);
}  // namespace

const char* BitmapFont::characters() {
    return " 0123456789+-.,/%ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

bool BitmapFont::build(const FontFace& font) {
    texture_ = std::make_unique<Canvas>(kTextureWidth, kTextureHeight);
    cairo_t* cr = texture_->cr();
    font.select(cr, kSize);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    base_ = static_cast<int>(std::ceil(fe.ascent)) + kPad;
    lineHeight_ = base_ + static_cast<int>(std::ceil(fe.descent)) + kPad;

    glyphs_.clear();
    int penX = 1, penY = 1, rowH = 0;
    for (const char* p = characters(); *p; ++p) {
        const char text[2] = {*p, 0};
        cairo_text_extents_t te;
        cairo_text_extents(cr, text, &te);
        Glyph g{};
        g.ch = *p;
        // Adds 2.1 pixels to the font's advance to make some room for the rims: 20 becomes 22.
        g.xadvance = static_cast<int>(std::lround(te.x_advance + kOutline * 0.7));
        // A space takes no texture room; its zero width makes sample() move the pen without
        // drawing.
        if (*p == ' ') {
            glyphs_.push_back(g);
            continue;
        }
        // Rounds outward before padding, so no antialiased edge is lost. A bearing of 1.6 and a
        // width of 17.1 give left = 1 - 4 = -3 and w = 19 + 4 + 3 = 26.
        const int left = static_cast<int>(std::floor(te.x_bearing)) - kPad;
        const int top = static_cast<int>(std::floor(te.y_bearing)) - kPad;
        g.w = static_cast<int>(std::ceil(te.x_bearing + te.width)) + kPad - left;
        g.h = static_cast<int>(std::ceil(te.y_bearing + te.height)) + kPad - top;
        if (penX + g.w + 1 > kTextureWidth) {
            penX = 1;
            penY += rowH + 2;
            rowH = 0;
        }
        if (penY + g.h + 1 > kTextureHeight) {
            std::fprintf(stderr, "assetgen: damage font glyphs do not fit the texture\n");
            return false;
        }
        g.x = penX;
        g.y = penY;
        g.xoffset = left;
        // top counts from the baseline and is negative above it: base 38 and top -30 put the cell
        // 8 pixels below the line's top.
        g.yoffset = base_ + top;
        cairo_new_path(cr);
        cairo_move_to(cr, g.x - left, g.y - top);
        cairo_text_path(cr, text);
        setColor(cr, kRim);
        // The stroke is centred on the contour, so 6 pixels leave 3 outside; the white fill then
        // covers the inner half.
        cairo_set_line_width(cr, kOutline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, palette::kWhite);
        cairo_fill(cr);
        penX += g.w + 2;
        rowH = std::max(rowH, g.h);
        glyphs_.push_back(g);
    }
    return true;
}

// Gives null for a character that build() did not draw, and sample() then skips it.
const BitmapFont::Glyph* BitmapFont::find(char c) const {
    for (const Glyph& g : glyphs_)
        if (g.ch == c) return &g;
    return nullptr;
}

bool BitmapFont::write(const std::string& dir, const std::string& name) const {
    // The picture goes first; if it fails, no .fnt file is written.
    if (!texture_->writePng(dir + "/" + name + ".png")) return false;
    const std::string path = dir + "/" + name + ".fnt";
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    out << "info face=\"" << name << "\" size=" << static_cast<int>(kSize)
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 "
           "outline="
        << static_cast<int>(kOutline) << "\n";
    out << "common lineHeight=" << lineHeight_ << " base=" << base_ << " scaleW=" << kTextureWidth
        << " scaleH=" << kTextureHeight << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << name << ".png\"\n";
    out << "chars count=" << glyphs_.size() << "\n";
    for (const Glyph& g : glyphs_) {
        out << "char id=" << static_cast<int>(static_cast<unsigned char>(g.ch)) << " x=" << g.x
            << " y=" << g.y << " width=" << g.w << " height=" << g.h << " xoffset=" << g.xoffset
            << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    return static_cast<bool>(out);
}

std::unique_ptr<Canvas> BitmapFont::sample(const std::string& text) const {
    int width = 8;
    for (char c : text)
        if (const Glyph* g = find(c)) width += g->xadvance;
    auto out = std::make_unique<Canvas>(width + 8, lineHeight_);
    cairo_t* cr = out->cr();
    int pen = 4;
    for (char c : text) {
        const Glyph* g = find(c);
        if (!g) continue;
        if (g->w > 0) {
            cairo_save(cr);
            // Clips to the glyph's target cell, then shifts the whole texture under it. With pen
            // 4, xoffset -3 and g.x 100, the cell starts at 1 and the texture at -99.
            cairo_rectangle(cr, pen + g->xoffset, g->yoffset, g->w, g->h);
            cairo_clip(cr);
            cairo_set_source_surface(cr, texture_->surface(), pen + g->xoffset - g->x, g->yoffset - g->y);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        pen += g->xadvance;
    }
    return out;
}
