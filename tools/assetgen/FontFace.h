// The game's TrueType font opened through FreeType for drawing text with cairo.
#pragma once

#include <cairo.h>

#include <string>

class FontFace {
public:
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool load(const std::string& path);
    // Selects the face at the given pixel size on the context.
    void select(cairo_t* cr, double size) const;
    bool loaded() const { return face_ != nullptr; }

private:
    cairo_font_face_t* face_ = nullptr;
};
