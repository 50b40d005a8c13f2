#include "tools/assetgen/AppIcon.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/assetgen/Draw.h"

namespace {

// The drawing is laid out on a 100-unit square; the canvas scales it to the icon's pixels.
constexpr double kUnits = 100;
constexpr double kTileInset = 4;
constexpr double kTileRadius = 18;
constexpr double kWallTop = 62;

void tile(cairo_t* cr) {
    roundedRect(cr, kTileInset, kTileInset, kUnits - 2 * kTileInset, kUnits - 2 * kTileInset, kTileRadius);
    cairo_clip_preserve(cr);
    // The field: light where enemies appear, darker towards the wall, as in battle.
    cairo_pattern_t* field = cairo_pattern_create_linear(0, kTileInset, 0, kWallTop);
    cairo_pattern_add_color_stop_rgb(field, 0, 232 / 255.0, 232 / 255.0, 231 / 255.0);
    cairo_pattern_add_color_stop_rgb(field, 1, 205 / 255.0, 202 / 255.0, 196 / 255.0);
    cairo_set_source(cr, field);
    cairo_fill(cr);
    cairo_pattern_destroy(field);
}

// Bricks in running bond below the wall's top edge, with a lighter cap stone row.
void wall(cairo_t* cr) {
    setColor(cr, palette::kWall);
    cairo_rectangle(cr, 0, kWallTop, kUnits, kUnits - kWallTop);
    cairo_fill(cr);
    setColor(cr, palette::kPanel);
    cairo_set_line_width(cr, 1.6);
    const double rowHeight = 8;
    int row = 0;
    for (double y = kWallTop + rowHeight; y < kUnits; y += rowHeight, ++row) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kUnits, y);
        for (double x = (row % 2) ? 8 : 0; x < kUnits; x += 16) {
            cairo_move_to(cr, x, y - rowHeight);
            cairo_line_to(cr, x, y);
        }
    }
    cairo_stroke(cr);
    setColor(cr, rgb(98, 94, 88));
    cairo_rectangle(cr, 0, kWallTop, kUnits, 3);
    cairo_fill(cr);
}

// The armed slot: a round turret in the game's accent colour, its barrel aimed up the field.
void turret(cairo_t* cr) {
    const double cx = kUnits / 2, cy = kWallTop + 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.32);
    roundedRect(cr, -3.2, -27, 6.4, 24, 1.6);
    fillWithOutline(cr, palette::kLight, palette::kPanelDark, 1.2);
    cairo_restore(cr);
    circlePath(cr, cx, cy, 11);
    fillWithOutline(cr, palette::kAccent, palette::kPanelDark, 1.2);
    circlePath(cr, cx - 3, cy - 3, 3.2);
    setColor(cr, palette::kWhite, 0.55);
    cairo_fill(cr);
}

// An enemy walking down towards the wall, in the alarm colour, struck by the turret's shot.
void enemy(cairo_t* cr) {
    const double cx = 31, cy = 24;
    // Horns, then a squat body with stubby feet, in one outlined shape.
    const double leftHorn[] = {cx - 8, cy - 5, cx - 11, cy - 15, cx - 4, cy - 9};
    const double rightHorn[] = {cx + 8, cy - 5, cx + 11, cy - 15, cx + 4, cy - 9};
    polygon(cr, leftHorn, 3);
    polygon(cr, rightHorn, 3);
    roundedRect(cr, cx - 8, cy + 6, 5, 8, 2);
    roundedRect(cr, cx + 3, cy + 6, 5, 8, 2);
    ellipsePath(cr, cx, cy, 11, 10);
    fillWithOutline(cr, palette::kAlarm, palette::kPanelDark, 1.2);
    setColor(cr, palette::kWhite);
    circlePath(cr, cx - 4, cy - 2, 2.4);
    circlePath(cr, cx + 4, cy - 2, 2.4);
    cairo_fill(cr);
    setColor(cr, palette::kPanelDark);
    circlePath(cr, cx - 3.4, cy - 1.4, 1.1);
    circlePath(cr, cx + 4.6, cy - 1.4, 1.1);
    cairo_fill(cr);
    // The shot on its way, with a short gold trail.
    setColor(cr, palette::kGold);
    stick(cr, 46, 42, 42, 35, 2.6);
    circlePath(cr, 41.6, 34.2, 2.2);
    fillWithOutline(cr, palette::kGold, palette::kGoldDark, 0.6);
}

}  // namespace

std::unique_ptr<Canvas> drawAppIcon(int size) {
    auto canvas = std::make_unique<Canvas>(size, size);
    cairo_t* cr = canvas->cr();
    cairo_scale(cr, size / kUnits, size / kUnits);
    cairo_save(cr);
    tile(cr);
    wall(cr);
    enemy(cr);
    turret(cr);
    cairo_restore(cr);
    // A thin dark rim keeps the tile's edge visible on light and dark desktops alike.
    roundedRect(cr, kTileInset, kTileInset, kUnits - 2 * kTileInset, kUnits - 2 * kTileInset, kTileRadius);
    setColor(cr, palette::kPanelDark, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return canvas;
}

bool writeAppIcons(const std::string& dir, const std::string& name) {
    for (int size : {256, 512}) {
        const std::string side = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(dir) / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "assetgen: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
            return false;
        }
        if (!drawAppIcon(size)->writePng((folder / (name + ".png")).string())) return false;
    }
    return true;
}
