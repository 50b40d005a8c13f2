#include "tools/assetgen/FontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

FontFace::~FontFace() {
    if (face_) cairo_font_face_destroy(face_);
    if (ftFace_) FT_Done_Face(static_cast<FT_Face>(ftFace_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontFace::load(const std::string& path) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
        return false;
    }
    ftFace_ = face;
    face_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    return cairo_font_face_status(face_) == CAIRO_STATUS_SUCCESS;
}

void FontFace::select(cairo_t* cr, double size) const {
    cairo_set_font_face(cr, face_);
    cairo_set_font_size(cr, size);
    // Outlines without hinting: the same shapes on every machine, whatever the local font settings.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
}
