#include <cmath>
#include <string>

#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Sketch.h"

// Weapon pictures, side on and pointing right, white on transparent, drawn in pixels on a 128
// square (origin at the bottom centre, y up). The artwork keeps clear of the tile's corners where
// the cell puts its level, slot mark and stars.

namespace {

void pistol(Sketch& s) {
    s.box(-30, 66, 62, 18, 3);                    // slide
    s.box(28, 70, 8, 10, 2);                      // muzzle
    s.poly({-30, 68, -8, 68, -14, 34, -34, 34});  // grip
    s.box(-36, 34, 24, 6, 2);                     // base of the grip
    s.cut(true);
    s.box(-22, 86, 16, 2, 1);
    s.cut(false);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);  // trigger guard
    cairo_arc_negative(cr, -2, 66, 9, M_PI, 0);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    s.limb(-4, 66, -6, 58, 3);
}

void machinegun(Sketch& s) {
    s.box(-30, 62, 60, 16, 3);                              // receiver
    s.box(28, 67, 28, 7, 2);                                // barrel
    s.box(24, 64, 18, 13, 3);                               // handguard
    s.poly({-30, 76, -58, 72, -58, 52, -48, 52, -30, 64});  // stock
    s.poly({-4, 62, 10, 62, 16, 34, 4, 32});                // curved magazine
    s.poly({-24, 62, -12, 62, -16, 44, -28, 44});           // grip
    s.box(-18, 78, 28, 6, 2);                               // carry rail
    s.box(50, 74, 4, 8, 1);                                 // front sight
}

void shotgun(Sketch& s) {
    s.box(-20, 68, 78, 9, 3);                               // barrel
    s.box(-20, 60, 68, 7, 2);                               // magazine tube
    s.box(14, 57, 26, 12, 4);                               // pump
    s.poly({-20, 78, -62, 66, -62, 50, -52, 48, -20, 60});  // stock
    s.cut(true);
    s.limb(18, 63, 36, 63, 1.5);
    s.limb(18, 59, 36, 59, 1.5);
    s.cut(false);
    s.box(-18, 54, 10, 8, 2);  // trigger block
}

void grenade(Sketch& s) {
    s.ellipse(-2, 56, 28, 32);               // body
    s.box(-12, 84, 20, 10, 3);               // fuse head
    s.poly({6, 92, 30, 86, 28, 80, 6, 86});  // lever
    cairo_t* cr = s.cr();
    cairo_new_path(cr);  // the pull ring
    cairo_arc(cr, -20, 94, 8, 0, 2 * M_PI);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    s.cut(true);  // segments of the pineapple shell
    s.limb(-28, 58, 24, 58, 2.6);
    s.limb(-24, 42, 20, 42, 2.6);
    s.limb(-20, 72, 16, 72, 2.6);
    s.limb(-2, 28, -2, 84, 2.6);
    s.cut(false);
}

void sniper(Sketch& s) {
    s.box(-26, 62, 50, 12, 3);  // receiver
    s.box(22, 66, 40, 5, 2);    // long barrel
    s.box(58, 64, 6, 9, 2);     // muzzle brake
    s.box(-18, 80, 34, 10, 5);  // scope
    s.box(-22, 78, 6, 14, 2);
    s.box(12, 78, 6, 14, 2);
    s.limb(-6, 74, -6, 80, 4);
    s.limb(6, 74, 6, 80, 4);
    s.poly({-26, 72, -62, 66, -62, 50, -54, 50, -26, 62});  // stock
    s.poly({-16, 62, -6, 62, -10, 46, -20, 46});            // grip
    s.limb(34, 64, 26, 40, 3);                              // bipod
    s.limb(34, 64, 44, 40, 3);
}

void flamer(Sketch& s) {
    s.box(-60, 44, 20, 44, 9);  // fuel tank
    cairo_t* cr = s.cr();
    cairo_new_path(cr);  // hose
    cairo_move_to(cr, -50, 88);
    cairo_curve_to(cr, -46, 100, -30, 100, -26, 78);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    s.box(-32, 64, 44, 14, 4);                     // body
    s.box(10, 67, 14, 8, 2);                       // nozzle
    s.poly({-22, 64, -10, 64, -14, 46, -26, 46});  // grip
    // the plume leaving the nozzle: a teardrop with two tongues licking up
    cairo_new_path(cr);
    cairo_move_to(cr, 24, 71);
    cairo_curve_to(cr, 34, 80, 46, 86, 62, 84);
    cairo_curve_to(cr, 56, 80, 54, 78, 58, 76);
    cairo_curve_to(cr, 64, 74, 66, 70, 64, 66);
    cairo_curve_to(cr, 58, 62, 44, 60, 24, 71);
    cairo_close_path(cr);
    cairo_fill(cr);
    s.poly({40, 80, 46, 94, 50, 82});
    s.poly({50, 82, 58, 92, 58, 80});
    s.cut(true);
    s.ellipse(48, 72, 6, 3);
    s.cut(false);
}

void tank(Sketch& s) {
    s.box(-56, 32, 112, 22, 11);                 // tracks
    s.poly({-50, 54, 50, 54, 40, 66, -44, 66});  // hull
    s.box(-26, 66, 40, 18, 7);                   // turret
    s.box(10, 72, 50, 7, 2);                     // gun
    s.box(-14, 84, 10, 6, 2);                    // hatch
    s.cut(true);
    for (int i = 0; i < 5; ++i)
        s.circle(-40 + i * 20, 43, 5.5);
    s.cut(false);
}

void missile(Sketch& s) {
    cairo_t* cr = s.cr();
    cairo_save(cr);
    cairo_translate(cr, 0, 64);
    cairo_rotate(cr, 30 * M_PI / 180);  // climbing to the right
    s.box(-40, -9, 62, 18, 4);          // body
    cairo_new_path(cr);                 // nose cone
    cairo_move_to(cr, 20, -9);
    cairo_curve_to(cr, 36, -8, 44, -3, 50, 0);
    cairo_curve_to(cr, 44, 3, 36, 8, 20, 9);
    cairo_close_path(cr);
    cairo_fill(cr);
    s.poly({-40, 8, -26, 8, -42, 26, -50, 26});  // fins
    s.poly({-40, -8, -26, -8, -42, -26, -50, -26});
    s.poly({-6, 9, 6, 9, -2, 18, -8, 18});
    s.cut(true);
    s.limb(-4, -9, -4, 9, 2.5);
    s.cut(false);
    s.poly({-42, -5, -58, 0, -42, 5});  // exhaust flame
    cairo_restore(cr);
}

void cannon(Sketch& s) {
    cairo_t* cr = s.cr();
    cairo_save(cr);
    cairo_translate(cr, -6, 62);
    cairo_rotate(cr, 16 * M_PI / 180);
    s.box(-44, -11, 90, 22, 10);  // barrel
    s.box(40, -13, 12, 26, 4);    // muzzle ring
    s.circle(-46, 0, 9);          // cascabel
    cairo_restore(cr);
    s.poly({-38, 56, 10, 56, 18, 38, -46, 38});  // carriage
    s.circle(-10, 34, 18);                       // wheel
    s.cut(true);
    s.circle(-10, 34, 12);
    s.cut(false);
    s.circle(-10, 34, 4);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        s.limb(-10 - 12 * std::cos(a), 34 - 12 * std::sin(a), -10 + 12 * std::cos(a), 34 + 12 * std::sin(a),
               2.5);
    }
}

void gatling(Sketch& s) {
    s.box(-8, 56, 64, 6, 2);  // barrel cluster
    s.box(-8, 64, 64, 6, 2);
    s.box(-8, 72, 64, 6, 2);
    s.box(46, 53, 8, 28, 3);                       // muzzle clamp
    s.box(12, 53, 6, 28, 2);                       // middle clamp
    s.box(-44, 52, 38, 30, 8);                     // motor housing
    s.box(-40, 82, 22, 8, 3);                      // carry handle
    s.poly({-40, 52, -26, 52, -32, 34, -46, 34});  // grip
    s.limb(-18, 52, -14, 28, 4);                   // ammo belt
    s.limb(-14, 28, -2, 22, 4);
    s.cut(true);
    s.circle(-25, 67, 6);
    s.cut(false);
}

void (*const kWeapons[10])(Sketch&) = {pistol, machinegun, shotgun, grenade, sniper,
                                       flamer, tank,       missile, cannon,  gatling};

}  // namespace

void drawWeaponIcons(FrameList& frames) {
    for (int i = 1; i <= 10; ++i) {
        Canvas& c = frames.add("weapon" + std::to_string(i) + ".png", 128, 128);
        Sketch s(c.cr(), 128, 128, 128);
        // drawn on a 128 grid, shown a little smaller so the art keeps off the tile's rim
        cairo_translate(c.cr(), 0, 64);
        cairo_scale(c.cr(), 0.82, 0.82);
        cairo_translate(c.cr(), 0, -64);
        kWeapons[i - 1](s);
    }
}
