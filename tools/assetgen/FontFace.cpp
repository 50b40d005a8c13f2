#include "tools/assetgen/FontFace.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

// One FreeType library for the whole run: cairo may hold on to a face after we let go of it, so the
// library that owns the faces is never torn down under it.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

FontFace::~FontFace() {
    // the FreeType face goes with cairo's last reference to it (see load)
    if (face_) cairo_font_face_destroy(face_);
}

bool FontFace::load(const std::string& path) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
        return false;
    }
    face_ = cairo_ft_font_face_create_for_ft_face(face, 0);
    if (cairo_font_face_set_user_data(face_, &kFaceKey, face, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face_);
        face_ = nullptr;
        FT_Done_Face(face);
        return false;
    }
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
