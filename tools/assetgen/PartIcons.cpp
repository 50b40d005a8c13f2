/*
 * Draws ten part symbols, each on its own canvas wrapped in a Sketch, with a table choosing the
 * drawing function by part number. Where a symbol has holes, the white shape goes down first and
 * cut mode then erases from it, so the order of calls matters. Outlines that Sketch has no method
 * for go straight to its cairo context, in the same units and colour.
 */
#include <cmath>
#include <string>

#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Sketch.h"

// Part pictures: one symbol per kind of part, white on transparent, on a 128 square (origin at
// the bottom centre, y up). They are shown down to 12 pixels on an enemy's bar, so each is one
// bold shape.

namespace {

// Half of the 128 unit height; the symbols are laid out around this level.
constexpr double kCy = 64;

void damage(Sketch& s) {  // an impact burst
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    // Sixteen points 22.5 degrees apart alternate between radius 46 and 24, giving eight spikes.
    // With no current point, the first cairo_line_to acts as a move.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8 + 0.1;
        const double r = (i % 2 == 0) ? 46 : 24;
        cairo_line_to(cr, r * std::cos(a), kCy + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    s.cut(true);
    s.circle(0, kCy, 10);
    s.cut(false);
}

void critChance(Sketch& s) {  // cross-hairs
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    cairo_arc(cr, 0, kCy, 32, 0, 2 * M_PI);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    // Each hair runs from 20 to 48 and its round caps add 4, so it crosses the ring and still
    // leaves a gap around the centre dot of radius 7.
    s.limb(0, kCy + 20, 0, kCy + 48, 8);
    s.limb(0, kCy - 20, 0, kCy - 48, 8);
    s.limb(20, kCy, 48, kCy, 8);
    s.limb(-20, kCy, -48, kCy, 8);
    s.circle(0, kCy, 7);
}

void critDamage(Sketch& s) {  // a skull
    s.ellipse(0, kCy + 8, 36, 32);
    s.box(-20, kCy - 34, 40, 22, 6);
    s.cut(true);
    s.ellipse(-14, kCy + 6, 10, 11);
    s.ellipse(14, kCy + 6, 10, 11);
    s.poly({0, kCy - 6, -6, kCy - 16, 6, kCy - 16});
    s.limb(-8, kCy - 34, -8, kCy - 22, 3);
    s.limb(0, kCy - 34, 0, kCy - 22, 3);
    s.limb(8, kCy - 34, 8, kCy - 22, 3);
    s.cut(false);
}

void range(Sketch& s) {  // a dish sending rings out
    cairo_t* cr = s.cr();
    s.circle(-30, kCy - 30, 12);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        // With y pointing up, angles from 0 to a quarter turn cover the upper right. The radii are
        // 30, 52 and 74, so strokes 10 wide leave gaps of 12.
        cairo_arc(cr, -30, kCy - 30, 30 + i * 22, -0.05, M_PI / 2 + 0.05);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }
}

void delay(Sketch& s) {  // an hourglass
    s.box(-34, kCy + 38, 68, 10, 4);
    s.box(-34, kCy - 48, 68, 10, 4);
    s.poly({-28, kCy + 38, 28, kCy + 38, 6, kCy, 28, kCy - 38, -28, kCy - 38, -6, kCy});
    s.cut(true);
    s.poly({-18, kCy + 32, 18, kCy + 32, 0, kCy + 14});
    s.poly({-6, kCy - 20, 6, kCy - 20, 20, kCy - 32, -20, kCy - 32});
    s.cut(false);
}

void weaken(Sketch& s) {  // a cracked shield
    s.poly({-38, kCy + 40, 38, kCy + 40, 38, kCy + 4, 0, kCy - 46, -38, kCy + 4});
    s.cut(true);
    // The crack starts above the shield's top edge and ends below its tip, so no white sliver is
    // left across either end.
    s.poly({4, kCy + 44, -8, kCy + 14, 8, kCy + 2, -6, kCy - 24, 0, kCy - 50, -2, kCy - 24, 14, kCy + 2, -2,
            kCy + 14, 12, kCy + 44});
    s.cut(false);
}

void freeze(Sketch& s) {  // a snowflake
    // Three strokes through the centre, 60 degrees apart, make six arms.
    for (int i = 0; i < 3; ++i) {
        const double a = i * M_PI / 3 + M_PI / 2;
        const double dx = std::cos(a) * 46, dy = std::sin(a) * 46;
        s.limb(-dx, kCy - dy, dx, kCy + dy, 9);
        for (int end : {-1, 1}) {
            const double bx = end * std::cos(a) * 28, by = kCy + end * std::sin(a) * 28;
            for (int side : {-1, 1}) {
                // The barbs lean 0.8 radians to either side of the outward direction, which is a
                // half turn further round for the arm's negative end.
                const double b = a + (end > 0 ? 0 : M_PI) + side * 0.8;
                s.limb(bx, by, bx + std::cos(b) * 16, by + std::sin(b) * 16, 7);
            }
        }
    }
}

void stop(Sketch& s) {  // an octagon with a bar
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees puts flat sides, not corners, at the top and bottom.
        const double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, 48 * std::cos(a), kCy + 48 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    s.cut(true);
    s.box(-28, kCy - 8, 56, 16, 4);
    s.cut(false);
}

void slow(Sketch& s) {                // a snail
    s.box(-50, kCy - 36, 96, 16, 8);  // foot
    s.limb(36, kCy - 28, 44, kCy + 4, 12);
    s.limb(42, kCy, 40, kCy + 22, 3.5);  // eye stalks
    s.limb(46, kCy, 54, kCy + 18, 3.5);
    s.circle(40, kCy + 24, 4.5);
    s.circle(54, kCy + 20, 4.5);
    s.circle(-6, kCy + 6, 36);  // shell
    cairo_t* cr = s.cr();
    s.cut(true);
    cairo_new_path(cr);
    // Dividing by 59 makes the last of the 60 points land on t = 1. The spiral makes 1.7 turns out
    // to radius 28, and half its stroke brings that to 30.5, inside the shell's 36.
    for (int i = 0; i < 60; ++i) {
        const double t = i / 59.0;
        const double a = t * 3.4 * M_PI;
        const double r = 4 + t * 24;
        cairo_line_to(cr, -6 + r * std::cos(a), kCy + 6 + r * std::sin(a));
    }
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    s.cut(false);
}

void push(Sketch& s) {  // chevrons driving back
    cairo_t* cr = s.cr();
    cairo_set_line_width(cr, 13);
    for (int i = 0; i < 3; ++i) {
        const double y = kCy - 34 + i * 28;
        cairo_new_path(cr);
        cairo_move_to(cr, -36, y);
        cairo_line_to(cr, 0, y + 24);
        cairo_line_to(cr, 36, y);
        cairo_stroke(cr);
    }
}

// The order fixes the file names: entry 0 becomes part1.png and entry 9 part10.png, so reordering
// swaps pictures between parts.
void (*const kParts[10])(Sketch&) = {damage, critChance, critDamage, range, delay,
                                     weaken, freeze,     stop,       slow,  push};

}  // namespace

void drawPartIcons(FrameList& frames) {
    for (int i = 1; i <= 10; ++i) {
        Canvas& c = frames.add("part" + std::to_string(i) + ".png", 128, 128);
        // 128 units on 128 pixels is a scale of 1. The Sketch ends with each pass and restores
        // that canvas's context.
        Sketch s(c.cr(), 128, 128, 128);
        kParts[i - 1](s);
    }
}
