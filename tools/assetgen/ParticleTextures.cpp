#include "tools/assetgen/ParticleTextures.h"

#include <cmath>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Rng.h"

namespace {

// A round dot fading smoothly to its edge: flashes, sparks and glows.
bool soft(const std::string& path) {
    Canvas c(64, 64);
    cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
    cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 1, 1, 0.25);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 1, 1, 1, 0);
    cairo_set_source(c.cr(), g);
    cairo_paint(c.cr());
    cairo_pattern_destroy(g);
    return c.writePng(path);
}

// A lumpy puff made of overlapping soft blobs: smoke and dust.
bool smoke(const std::string& path) {
    Canvas c(64, 64);
    Rng rng(4242);
    for (int i = 0; i < 9; ++i) {
        const double a = rng.range(0, 2 * M_PI), d = rng.range(0, 12);
        const double x = 32 + std::cos(a) * d, y = 32 + std::sin(a) * d, r = rng.range(12, 19);
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 0.38);
        cairo_pattern_add_color_stop_rgba(g, 1.0, 1, 1, 1, 0);
        cairo_set_source(c.cr(), g);
        cairo_paint(c.cr());
        cairo_pattern_destroy(g);
    }
    return c.writePng(path);
}

// A hard little four-pointed glint: sparks, shards and magic.
bool star(const std::string& path) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 16, 1);
    cairo_curve_to(cr, 17, 13, 19, 15, 31, 16);
    cairo_curve_to(cr, 19, 17, 17, 19, 16, 31);
    cairo_curve_to(cr, 15, 19, 13, 17, 1, 16);
    cairo_curve_to(cr, 13, 15, 15, 13, 16, 1);
    cairo_close_path(cr);
    setColor(cr, palette::kWhite);
    cairo_fill(cr);
    return c.writePng(path);
}

// A chunky square bit with soft corners: rubble and debris.
bool chip(const std::string& path) {
    Canvas c(16, 16);
    roundedRect(c.cr(), 2, 2, 12, 12, 3);
    setColor(c.cr(), palette::kWhite);
    cairo_fill(c.cr());
    return c.writePng(path);
}

}  // namespace

bool writeParticleTextures(const std::string& dir) {
    return soft(dir + "/particle_soft.png") && smoke(dir + "/particle_smoke.png") &&
           star(dir + "/particle_star.png") && chip(dir + "/particle_chip.png");
}
