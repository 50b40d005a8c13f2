/*
 * Draws the interface's icons, boxes, bars and bullet with cairo, one canvas per picture, each
 * added to the caller's frame list under a file name and pixel size. drawUiPictures runs the
 * helpers in turn; they share that list, and one takes a font for its digits. The star and gear
 * helpers only lay down a path, which the caller must then fill or outline. Coordinates are pixels
 * with y growing downwards, and colour, line width and operator hold until changed, so the order
 * of drawing calls matters.
 */
#include <cmath>
#include <string>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Pictures.h"

namespace {

void whiteCircle(FrameList& frames, const std::string& name, int size) {
    Canvas& c = frames.add(name, size, size);
    circlePath(c.cr(), size * 0.5, size * 0.5, size * 0.5);
    setColor(c.cr(), palette::kWhite);
    cairo_fill(c.cr());
}

// The shared face of buttons, tiles and panels: a flat rounded box with a lighter rim so a
// button stays visible on a panel of the same kind; the corners lie well inside a third of the
// side, so nine-slice stretching keeps them round.
void panelBox(cairo_t* cr, double x, double y, double w, double h, double radius) {
    roundedRect(cr, x, y, w, h, radius);
    setColor(cr, rgb(98, 93, 87));
    cairo_fill(cr);
    // Each layer covers most of the one before. This one starts 3 lower and leaves a light strip
    // along the top; the face then leaves 3 dark at the sides and 6 at the bottom. A 128 box gets
    // a 122 by 119 face, its radius cut from 16 to 13 to keep the top corners concentric.
    roundedRect(cr, x, y + 3, w, h - 3, radius);
    setColor(cr, rgb(52, 49, 45));
    cairo_fill(cr);
    roundedRect(cr, x + 3, y + 3, w - 6, h - 9, radius - 3);
    setColor(cr, palette::kWall);
    cairo_fill(cr);
}

void arrowFrames(FrameList& frames) {
    for (int dir : {-1, 1}) {
        Canvas& c = frames.add(dir < 0 ? "icon_arrow_l.png" : "icon_arrow_r.png", 48, 64);
        cairo_t* cr = c.cr();
        // dir mirrors the triangle about x = 24: 1 puts the tip at (40, 32) and the base at x =
        // 10, -1 puts the tip at (8, 32) and the base at x = 38.
        const double pts[] = {24 - dir * 14.0, 8, 24 + dir * 16.0, 32, 24 - dir * 14.0, 56};
        polygon(cr, pts, 3);
        setColor(cr, palette::kWhite);
        cairo_set_line_width(cr, 8);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The stroke rounds the corners and adds 4 on each side; preserving the path lets the fill
        // use the same triangle, which a plain stroke would have cleared.
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    Canvas& up = frames.add("icon_arrow_u.png", 40, 32);
    cairo_t* cr = up.cr();
    setColor(cr, palette::kAccent);
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 6, 25);
    cairo_line_to(cr, 20, 9);
    cairo_line_to(cr, 34, 25);
    cairo_stroke(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, from straight up, with outer tips at even steps and inner
        // notches at odd ones.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void gearPath(cairo_t* cr, double cx, double cy, double outer, double inner, int teeth) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = i * 2 * M_PI / (teeth * 4);
        // Four corners make a tooth, at inner, outer, outer and inner radius, so tops and gaps are
        // equally wide in angle: 8 teeth give 32 corners 11.25 degrees apart.
        const double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void topIcons(FrameList& frames) {
    const Rgb light = palette::kLight;
    {  // manage: a crate of equipment with a wrench over it
        Canvas& c = frames.add("icon_top_manage.png", 40, 40);
        cairo_t* cr = c.cr();
        setColor(cr, light);
        roundedRect(cr, 4, 14, 32, 22, 4);
        cairo_fill(cr);
        roundedRect(cr, 12, 6, 16, 10, 3);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // CLEAR erases to transparent whatever the colour, so the band and clasp become holes; it
        // has to follow the light shapes it cuts, and OVER brings back normal drawing.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr, 4, 22, 32, 3);
        cairo_fill(cr);
        roundedRect(cr, 16, 19, 8, 9, 2);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    {  // mission: a flag on its pole
        Canvas& c = frames.add("icon_top_mission.png", 40, 40);
        cairo_t* cr = c.cr();
        setColor(cr, light);
        stick(cr, 9, 5, 9, 36, 4.5);
        cairo_move_to(cr, 10, 6);
        cairo_curve_to(cr, 18, 2, 24, 10, 34, 6);
        cairo_line_to(cr, 34, 22);
        cairo_curve_to(cr, 24, 26, 18, 18, 10, 22);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    {  // shop: a shopping bag
        Canvas& c = frames.add("icon_top_shop.png", 40, 40);
        cairo_t* cr = c.cr();
        setColor(cr, light);
        const double bag[] = {7, 14, 33, 14, 35, 36, 5, 36};
        polygon(cr, bag, 4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, 3.5);
        // With y downwards, pi to 2 pi is the upper half of the circle. The handle ends at x = 13
        // and 27, right above the two holes punched below.
        cairo_arc(cr, 20, 14, 7, M_PI, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        circlePath(cr, 13, 19, 2);
        circlePath(cr, 27, 19, 2);
        cairo_fill(cr);
    }
    {  // option: a gear
        Canvas& c = frames.add("icon_top_option.png", 40, 40);
        cairo_t* cr = c.cr();
        setColor(cr, light);
        gearPath(cr, 20, 20, 17, 12.5, 8);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        circlePath(cr, 20, 20, 5.5);
        cairo_fill(cr);
    }
}

void changeIcon(FrameList& frames) {
    // Two arrows chasing each other round: switch between the two lists.
    Canvas& c = frames.add("icon_change.png", 48, 48);
    cairo_t* cr = c.cr();
    setColor(cr, palette::kLight);
    cairo_set_line_width(cr, 5);
    for (int k = 0; k < 2; ++k) {
        // Each arc spans pi - 0.7, about 140 degrees, which leaves a gap of 0.7 radians, or 10.5
        // pixels at radius 15, for an arrowhead 8 long.
        const double a0 = k * M_PI + 0.35, a1 = a0 + M_PI - 0.7;
        cairo_new_path(cr);
        cairo_arc(cr, 24, 24, 15, a0, a1);
        cairo_stroke(cr);
        const double ex = 24 + 15 * std::cos(a1), ey = 24 + 15 * std::sin(a1);
        const double tx = -std::sin(a1), ty = std::cos(a1);  // travel direction at the end
        const double nx = std::cos(a1), ny = std::sin(a1);
        // The tip lies 8 ahead along the tangent, and the base runs 7 to either side along the
        // radius, wider than the 5 pixel line.
        const double head[] = {ex + tx * 8, ey + ty * 8, ex + nx * 7, ey + ny * 7, ex - nx * 7, ey - ny * 7};
        polygon(cr, head, 3);
        cairo_fill(cr);
    }
}

void soundIcons(FrameList& frames) {
    for (bool on : {true, false}) {
        Canvas& c = frames.add(on ? "icon_sound_on.png" : "icon_sound_off.png", 128, 128);
        cairo_t* cr = c.cr();
        setColor(cr, palette::kLight);
        const double speaker[] = {18, 48, 38, 48, 64, 24, 64, 104, 38, 80, 18, 80};
        polygon(cr, speaker, 6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 8);
        if (on) {
            for (int i = 0; i < 3; ++i) {
                // cairo_arc draws a line from any current point to its start, so each wave begins
                // with an empty path. Radii are 18, 32 and 46; with half the line width the last
                // reaches x = 112.
                cairo_new_path(cr);
                cairo_arc(cr, 62, 64, 18 + i * 14, -0.75, 0.75);
                cairo_stroke(cr);
            }
        } else {
            setColor(cr, palette::kAlarm);
            stick(cr, 80, 46, 112, 82, 9);
            stick(cr, 112, 46, 80, 82, 9);
        }
    }
}

void marks(FrameList& frames, const FontFace& font) {
    {  // equipped box in the tile's corner
        Canvas& c = frames.add("icon_box_s.png", 40, 40);
        roundedRect(c.cr(), 0, 0, 40, 40, 10);
        setColor(c.cr(), palette::kAccent);
        cairo_fill(c.cr());
    }
    {  // equipped, no slot number yet: a small wall with a slot
        Canvas& c = frames.add("icon_box_equip.png", 28, 28);
        cairo_t* cr = c.cr();
        setColor(cr, palette::kWhite);
        roundedRect(cr, 3, 13, 22, 11, 2);
        cairo_fill(cr);
        stick(cr, 14, 14, 14, 5, 4);
    }
    for (int slot = 1; slot <= 5; ++slot) {
        Canvas& c = frames.add("icon_box_equip" + std::to_string(slot) + ".png", 28, 28);
        cairo_t* cr = c.cr();
        font.select(cr, 26);
        const std::string digit = std::to_string(slot);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, digit.c_str(), &ext);
        // Text is placed by its baseline origin and the bearings give the ink's offset from it, so
        // subtracting them centres the visible digit on (14, 14). A bearing of 2 and a width of 12
        // put the origin at x = 6 and the ink from 8 to 20.
        cairo_move_to(cr, 14 - ext.x_bearing - ext.width / 2, 14 - ext.y_bearing - ext.height / 2);
        cairo_text_path(cr, digit.c_str());
        setColor(cr, palette::kWhite);
        cairo_fill(cr);
    }
    {  // picked as material: a round badge with a tick
        Canvas& c = frames.add("icon_check.png", 72, 72);
        cairo_t* cr = c.cr();
        circlePath(cr, 36, 36, 33);
        fillWithOutline(cr, palette::kAccent, palette::kPanelDark, 2);
        setColor(cr, palette::kWhite);
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 20, 37);
        cairo_line_to(cr, 31, 48);
        cairo_line_to(cr, 52, 25);
        cairo_stroke(cr);
    }
    {  // grade star, white with a dark rim so the tint reads on any tile
        Canvas& c = frames.add("star.png", 22, 22);
        // The star reaches 10 above its centre but only about 8.1 below, so the centre sits at
        // 11.8 rather than 11 to balance the margins.
        starPath(c.cr(), 11, 11.8, 10, 4.4);
        fillWithOutline(c.cr(), palette::kWhite, palette::kPanelDark, 0.9);
    }
}

void bars(FrameList& frames) {
    Canvas& bg = frames.add("barbg.png", 500, 36);
    roundedRect(bg.cr(), 0, 0, 500, 36, 10);
    setColor(bg.cr(), palette::kWhite);
    cairo_fill(bg.cr());
    Canvas& bar = frames.add("bar.png", 492, 28);
    roundedRect(bar.cr(), 0, 0, 492, 28, 7);
    setColor(bar.cr(), palette::kWhite);
    cairo_fill(bar.cr());
}

void bullet(FrameList& frames) {
    // Points straight up (the projectile turns it to its heading).
    Canvas& c = frames.add("bullet.png", 16, 40);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 8, 2);
    // The right side runs down from the tip and the left side mirrors it about x = 8 (13 with 3,
    // 15 with 1), so a change to one needs the same on the other.
    cairo_curve_to(cr, 13, 8, 13, 14, 13, 20);
    cairo_line_to(cr, 13, 34);
    cairo_line_to(cr, 15, 38);
    cairo_line_to(cr, 1, 38);
    cairo_line_to(cr, 3, 34);
    cairo_line_to(cr, 3, 20);
    cairo_curve_to(cr, 3, 14, 3, 8, 8, 2);
    cairo_close_path(cr);
    fillWithOutline(cr, rgb(255, 214, 102), palette::kPanel, 1.2);
    roundedRect(cr, 5, 22, 6, 12, 2);
    setColor(cr, rgb(214, 150, 40));
    cairo_fill(cr);
}

}  // namespace

void drawUiPictures(FrameList& frames, const FontFace& font) {
    Canvas& dot = frames.add("dot.png", 1, 1);
    cairo_rectangle(dot.cr(), 0, 0, 1, 1);
    setColor(dot.cr(), palette::kWhite);
    cairo_fill(dot.cr());

    whiteCircle(frames, "circle_16.png", 16);
    whiteCircle(frames, "circle_32.png", 32);
    whiteCircle(frames, "circle_72.png", 72);
    {
        // The splash sector: a flat disc with a firmer rim, so the covered area reads at a glance.
        Canvas& c = frames.add("circle_256.png", 256, 256);
        circlePath(c.cr(), 128, 128, 128);
        setColor(c.cr(), palette::kWhite, 0.55);
        cairo_fill(c.cr());
        cairo_set_line_width(c.cr(), 6);
        // The fill cleared the first path, so the rim needs its own circle. A 6 wide line at
        // radius 125 covers 122 to 128, ending at the canvas edge; at radius 128 its outer half
        // would be cut off.
        circlePath(c.cr(), 128, 128, 125);
        setColor(c.cr(), palette::kWhite);
        cairo_stroke(c.cr());
    }

    Canvas& box = frames.add("icon_box.png", 128, 128);
    panelBox(box.cr(), 0, 0, 128, 128, 16);

    arrowFrames(frames);
    topIcons(frames);
    changeIcon(frames);
    soundIcons(frames);
    marks(frames, font);
    bars(frames);
    bullet(frames);
}
