// Drawing in a creature's or an icon's own units: y grows upwards from the feet, x from the
// centre line; every shape is white, and cut mode punches holes (eyes, gaps) instead.
#pragma once

#include <cairo.h>

#include <initializer_list>

class Sketch {
public:
    // Maps a box of `units` high, feet at the bottom centre, onto a canvas of the given pixel size.
    Sketch(cairo_t* cr, int width, int height, double units);
    ~Sketch();

    void cut(bool on);
    void ellipse(double cx, double cy, double rx, double ry);
    void circle(double cx, double cy, double r) { ellipse(cx, cy, r, r); }
    // Rounded box by its bottom-left corner.
    void box(double x, double y, double w, double h, double radius);
    void limb(double x0, double y0, double x1, double y1, double width);
    void poly(std::initializer_list<double> xy);
    // A limb hanging from (x, y): angle in degrees from straight down, positive turning towards +x.
    // Returns the end point in (ex, ey).
    void swing(double x, double y, double angleDeg, double length, double width, double& ex, double& ey);
    cairo_t* cr() const { return cr_; }

private:
    cairo_t* cr_;
};
