// Small drawing helpers shared by every family of pictures: the palette and common paths.
#pragma once

#include <cairo.h>

struct Rgb {
    double r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) {
    return Rgb{r / 255.0, g / 255.0, b / 255.0};
}

namespace palette {
constexpr Rgb kWhite = rgb(255, 255, 255);
constexpr Rgb kBackdrop = rgb(225, 225, 225);
constexpr Rgb kWall = rgb(64, 61, 57);
constexpr Rgb kPanelDark = rgb(10, 0, 0);
constexpr Rgb kPanel = rgb(41, 37, 33);
constexpr Rgb kLight = rgb(225, 225, 225);
constexpr Rgb kAccent = rgb(0, 173, 181);
constexpr Rgb kAlarm = rgb(230, 57, 70);
constexpr Rgb kGold = rgb(255, 196, 40);
constexpr Rgb kGoldDark = rgb(196, 128, 16);
}  // namespace palette

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void circlePath(cairo_t* cr, double cx, double cy, double radius);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
// A closed polygon through the given points (x0, y0, x1, y1, ...).
void polygon(cairo_t* cr, const double* xy, int points);
// A thick line with round caps between two points.
void stick(cairo_t* cr, double x0, double y0, double x1, double y1, double width);
// Fills the current path and strokes it in a dark outline (the look of icons drawn over any ground).
void fillWithOutline(cairo_t* cr, Rgb fill, Rgb outline, double outlineWidth);
