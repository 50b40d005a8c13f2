/*
 * Most helpers only add a shape to the current path, which the caller then paints, for example
 * with fillWithOutline(). stick() instead discards the current path and draws at once.
 */
#include "tools/assetgen/Draw.h"

#include <cmath>

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Limits the radius to half the shorter side: 100x20 with radius 14 uses 10.
    const double r = std::fmin(radius, std::fmin(w, h) * 0.5);
    // Keeps cairo from joining an earlier point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circlePath(cairo_t* cr, double cx, double cy, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Scales a unit circle, so neither radius may be zero. The path survives the restore, and a
    // later stroke keeps an even width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// xy holds x, y pairs, at least one.
void polygon(cairo_t* cr, const double* xy, int points) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, xy[0], xy[1]);
    for (int i = 1; i < points; ++i)
        cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
}

void stick(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    cairo_save(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void fillWithOutline(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth) {
    cairo_save(cr);
    setColor(cr, outline);
    // Doubled because the fill hides the inner half.
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}
