/*
 * Sets up a flipped, scaled cairo context for its lifetime and fills or strokes simple shapes on
 * it. The constructor saves the context's state and the destructor restores it, so the context
 * must outlive the Sketch.
 */
#include "tools/assetgen/Sketch.h"

#include <cmath>
#include <vector>

#include "tools/assetgen/Draw.h"

Sketch::Sketch(cairo_t* cr, int width, int height, double units) : cr_(cr) {
    cairo_save(cr_);
    const double s = height / units;
    cairo_translate(cr_, width * 0.5, height);
    // The negative y scale turns the axis upwards from the bottom edge: on a 128 square with 128
    // units, (0, 100) lands on pixel (64, 28).
    cairo_scale(cr_, s, -s);
    setColor(cr_, palette::kWhite);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

Sketch::~Sketch() {
    cairo_restore(cr_);
}

void Sketch::cut(bool on) {
    // CLEAR erases to transparent whatever the colour, and stays in force until cut(false).
    cairo_set_operator(cr_, on ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
}

void Sketch::ellipse(double cx, double cy, double rx, double ry) {
    ellipsePath(cr_, cx, cy, rx, ry);
    cairo_fill(cr_);
}

void Sketch::box(double x, double y, double w, double h, double radius) {
    roundedRect(cr_, x, y, w, h, radius);
    cairo_fill(cr_);
}

void Sketch::limb(double x0, double y0, double x1, double y1, double width) {
    cairo_set_line_width(cr_, width);
    cairo_new_path(cr_);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
}

void Sketch::poly(std::initializer_list<double> xy) {
    std::vector<double> v(xy);
    // Values are x, y pairs; an odd last value is ignored.
    polygon(cr_, v.data(), static_cast<int>(v.size() / 2));
    cairo_fill(cr_);
}

void Sketch::swing(double x, double y, double angleDeg, double length, double width, double& ex, double& ey) {
    const double a = angleDeg * M_PI / 180.0;
    // Angle 0 ends at (x, y - length) and 90 at (x + length, y).
    ex = x + std::sin(a) * length;
    ey = y - std::cos(a) * length;
    limb(x, y, ex, ey, width);
}
