// A cairo image surface with its drawing context: one picture being drawn, written as PNG.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Premultiplied ARGB pixel access (flushes pending drawing first).
    uint32_t* row(int y);
    void markDirty();

    bool writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};
