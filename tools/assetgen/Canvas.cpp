/*
 * Owns a cairo surface with its context and lets callers switch between drawing and direct pixel
 * access. After writing through row(), call markDirty() before cairo uses the surface again.
 */
#include "tools/assetgen/Canvas.h"

#include <cstdio>

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

uint32_t* Canvas::row(int y) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    // The stride is in bytes and can exceed 4 * width, so it is added before the cast; y must lie
    // within the picture.
    return reinterpret_cast<uint32_t*>(data +
                                       static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_));
}

void Canvas::markDirty() {
    cairo_surface_mark_dirty(surface_);
}

bool Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
