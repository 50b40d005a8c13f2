#include "tools/assetgen/FieldPictures.h"

#include <cmath>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Rng.h"

namespace {
constexpr int kGroundHeight = 272;  // the wall's 208 rows and the band above them
}

std::unique_ptr<Canvas> drawFieldBackdrop() {
    auto canvas = std::make_unique<Canvas>(kFieldWidth, kFieldHeight);
    cairo_t* cr = canvas->cr();
    // Light at the top where enemies appear, a touch warmer and darker towards the wall.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kFieldHeight);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 232 / 255.0, 232 / 255.0, 231 / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 0.7, 222 / 255.0, 221 / 255.0, 218 / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 208 / 255.0, 205 / 255.0, 200 / 255.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);

    Rng rng(20261223);
    // Faint worn flagstones in rows that narrow towards the top, as if seen at a slant.
    cairo_set_line_width(cr, 2);
    double y = kFieldHeight - kWallTop;
    double rowH = 92;
    int row = 0;
    while (y > 0) {
        const double top = y - rowH;
        const double alpha = 0.045 * (0.45 + 0.55 * y / kFieldHeight);
        cairo_set_source_rgba(cr, 0.25, 0.24, 0.22, alpha);
        cairo_move_to(cr, 0, top);
        cairo_line_to(cr, kFieldWidth, top);
        cairo_stroke(cr);
        double x = (row % 2) ? -rowH * 0.8 : 0;
        while (x < kFieldWidth) {
            x += rowH * rng.range(1.3, 2.1);
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x + rng.range(-3, 3), y);
            cairo_stroke(cr);
        }
        y = top;
        rowH *= 0.93;
        ++row;
    }
    // Scattered pebbles and specks, sparse and pale.
    for (int i = 0; i < 260; ++i) {
        const double px = rng.range(0, kFieldWidth);
        const double py = rng.range(0, kFieldHeight - kWallTop);
        const double r = rng.range(1.0, 3.2) * (0.5 + py / kFieldHeight);
        cairo_set_source_rgba(cr, 0.3, 0.28, 0.26, rng.range(0.04, 0.09));
        ellipsePath(cr, px, py, r * 1.4, r);
        cairo_fill(cr);
    }
    // A soft shadow the wall casts on the ground just before it.
    cairo_pattern_t* shadow =
        cairo_pattern_create_linear(0, kFieldHeight - kWallTop - 60, 0, kFieldHeight - kWallTop);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0.2, 0.19, 0.17, 0);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0.2, 0.19, 0.17, 0.12);
    cairo_set_source(cr, shadow);
    cairo_rectangle(cr, 0, kFieldHeight - kWallTop - 60, kFieldWidth, 60);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    return canvas;
}

// The five weapon barrels stand on the wall's top edge at these field columns; the ground's rubble and
// grass leave them clear so that the barrels show as they turn and recoil.
bool coversABarrel(double x, double halfWidth) {
    for (int slot = 0; slot < 5; ++slot) {
        const double column = kFieldWidth / 2.0 - 300 + 150 * slot;
        if (std::fabs(x - column) < halfWidth + 14) return true;
    }
    return false;
}

std::unique_ptr<Canvas> drawFieldGround() {
    auto canvas = std::make_unique<Canvas>(kFieldWidth, kGroundHeight);
    cairo_t* cr = canvas->cr();
    const double edge = kGroundHeight - kWallTop;  // the wall's top edge in picture rows
    Rng rng(7070);
    setColor(cr, palette::kWhite);
    cairo_rectangle(cr, 0, edge, kFieldWidth, kWallTop);
    cairo_fill(cr);

    // Rubble: low rounded stones piled along the edge.
    for (int i = 0; i < 70; ++i) {
        const double x = rng.range(-10, kFieldWidth + 10);
        const double w = rng.range(8, 22);
        const double h = rng.range(4, 11);
        const double alpha = rng.range(0.75, 1.0);
        if (coversABarrel(x, w / 2)) continue;
        roundedRect(cr, x - w / 2, edge - h + 2, w, h + 2, std::fmin(w, h) * 0.45);
        setColor(cr, palette::kWhite, alpha);
        cairo_fill(cr);
    }
    // Grass tufts: a few thin blades, mostly short, leaning a little.
    for (int i = 0; i < 46; ++i) {
        const double x = rng.range(0, kFieldWidth);
        const int blades = rng.rangeInt(3, 6);
        const double tall = rng.range(8, 22);
        const bool clearOfBarrels = !coversABarrel(x, blades * 1.1 + tall * 0.45);
        for (int b = 0; b < blades; ++b) {
            const double lean = rng.range(-0.45, 0.45);
            const double len = tall * rng.range(0.6, 1.0);
            const double bx = x + (b - blades / 2.0) * 2.2;
            cairo_move_to(cr, bx - 1.6, edge + 1);
            cairo_curve_to(cr, bx + lean * len * 0.4, edge - len * 0.6, bx + lean * len * 0.4,
                           edge - len * 0.6, bx + lean * len, edge - len);
            cairo_curve_to(cr, bx + lean * len * 0.4 + 1.2, edge - len * 0.6, bx + lean * len * 0.4 + 1.2,
                           edge - len * 0.6, bx + 1.6, edge + 1);
            cairo_close_path(cr);
            setColor(cr, palette::kWhite);
            if (clearOfBarrels) {
                cairo_fill(cr);
            } else {
                cairo_new_path(cr);
            }
        }
    }
    // A thin broken line of pebbles a little ahead of the pile.
    for (int i = 0; i < 90; ++i) {
        const double x = rng.range(0, kFieldWidth);
        const double r = rng.range(1.2, 2.8);
        ellipsePath(cr, x, edge - rng.range(10, 26), r * 1.3, r);
        setColor(cr, palette::kWhite, rng.range(0.35, 0.7));
        cairo_fill(cr);
    }
    return canvas;
}
