#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Sketch.h"

// Twenty creatures seen from the front as they walk down the field towards the wall. Kinds 1 to
// 10 fight in melee, 11 to 20 throw; within each group a higher kind is tougher and drawn bigger.
// Every creature is drawn in a box 100 units high with its feet on the bottom edge.

namespace {

enum Phase { kStepLeft, kStepRight, kWindUp, kStrike };

struct Pose {
    Phase phase;
    double bob;    // body rise over the legs
    double liftL;  // how far each foot is off the ground
    double liftR;
    double swing;  // arm swing while walking, + for the left step
    bool windUp() const { return phase == kWindUp; }
    bool strike() const { return phase == kStrike; }
    bool walking() const { return phase == kStepLeft || phase == kStepRight; }
};

Pose poseFor(Phase phase) {
    switch (phase) {
        case kStepLeft:
            return Pose{phase, 2, 8, 0, 14};
        case kStepRight:
            return Pose{phase, 2, 0, 8, -14};
        case kWindUp:
            return Pose{phase, 4, 0, 0, 0};
        case kStrike:
            return Pose{phase, -2, 0, 0, 0};
    }
    return Pose{phase, 0, 0, 0, 0};
}

// Two legs from the hips to the feet; a lifted foot rises and tucks in.
void legs(Sketch& s, const Pose& p, double hipY, double hipX, double footX, double width) {
    const double lx = -footX + p.liftL * 0.35, rx = footX - p.liftR * 0.35;
    s.limb(-hipX, hipY, lx, width * 0.5 + p.liftL, width);
    s.limb(hipX, hipY, rx, width * 0.5 + p.liftR, width);
    s.ellipse(lx - width * 0.2, width * 0.45 + p.liftL, width * 0.75, width * 0.45);
    s.ellipse(rx + width * 0.2, width * 0.45 + p.liftR, width * 0.75, width * 0.45);
}

// Angle of the weapon arm (the creature's left, drawn at +x) in each phase: hanging and swinging
// while walking, raised overhead to wind up, brought down and across the body to strike.
double weaponArm(const Pose& p, double rest) {
    if (p.windUp()) return 165;
    if (p.strike()) return -28;
    return rest + p.swing;
}

double otherArm(const Pose& p, double rest) {
    if (p.windUp()) return -70;
    if (p.strike()) return -25;
    return -rest + p.swing;
}

void eyes(Sketch& s, double y, double dx, double r) {
    s.cut(true);
    s.circle(-dx, y, r);
    s.circle(dx, y, r);
    s.cut(false);
}

// A club, axe or sword held in the hand at (hx, hy), pointing along the arm's angle.
void heldWeapon(Sketch& s, double hx, double hy, double angleDeg, int kind, double len) {
    const double a = angleDeg * M_PI / 180.0;
    // the weapon continues the arm: away from the shoulder
    const double dx = std::sin(a), dy = -std::cos(a);
    const double tx = hx + dx * len, ty = hy + dy * len;
    switch (kind) {
        case 0:  // club
            s.limb(hx, hy, tx, ty, 5);
            s.limb(hx + dx * len * 0.5, hy + dy * len * 0.5, tx, ty, 12);
            break;
        case 1: {  // axe
            s.limb(hx - dx * 6, hy - dy * 6, tx, ty, 4.5);
            const double nx = -dy, ny = dx;
            const double bx = hx + dx * len * 0.8, by = hy + dy * len * 0.8;
            s.poly({bx, by, bx + nx * 16 + dx * 9, by + ny * 16 + dy * 9, bx + nx * 18 - dx * 8,
                    by + ny * 18 - dy * 8, bx - dx * 6, by - dy * 6});
            break;
        }
        case 2: {  // sword
            s.limb(hx, hy, tx, ty, 5);
            const double nx = -dy, ny = dx;
            s.limb(hx + dx * 4 + nx * 7, hy + dy * 4 + ny * 7, hx + dx * 4 - nx * 7, hy + dy * 4 - ny * 7, 4);
            break;
        }
        case 3: {  // double axe
            s.limb(hx - dx * 10, hy - dy * 10, tx, ty, 5);
            const double nx = -dy, ny = dx;
            const double bx = hx + dx * len * 0.82, by = hy + dy * len * 0.82;
            for (int side : {-1, 1}) {
                s.poly({bx - dx * 4, by - dy * 4, bx + side * nx * 17 - dx * 10,
                        by + side * ny * 17 - dy * 10, bx + side * nx * 17 + dx * 12,
                        by + side * ny * 17 + dy * 12, bx + dx * 6, by + dy * 6});
            }
            break;
        }
        default:
            break;
    }
}

// ---- melee ----

void slime(Sketch& s, const Pose& p) {
    double sx = 1, sy = 1;
    if (p.phase == kStepRight) sx = 1.08, sy = 0.9;
    if (p.windUp()) sx = 0.84, sy = 1.16;
    if (p.strike()) sx = 1.22, sy = 0.74;
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -46 * sx, 0);
    cairo_curve_to(cr, -50 * sx, 40 * sy, -30 * sx, 78 * sy, 0, 80 * sy);
    cairo_curve_to(cr, 30 * sx, 78 * sy, 50 * sx, 40 * sy, 46 * sx, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    s.circle(6 * sx, 86 * sy, 5);  // a bead of slime on top
    if (p.strike()) {
        s.circle(-50, 6, 4);
        s.circle(50, 8, 3.5);
    }
    eyes(s, 44 * sy, 14 * sx, 6.5);
    s.cut(true);
    s.ellipse(0, 28 * sy, 9 * sx, p.windUp() ? 7 : 3.5);
    s.cut(false);
}

void goblin(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 28 + b, 7, 13, 8);
    s.ellipse(0, 38 + b, 17, 16);  // body
    double hx, hy;
    s.swing(14, 46 + b, weaponArm(p, 22), 24, 7, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 22), 0, 26);
    double ox, oy;
    s.swing(-14, 46 + b, otherArm(p, 22), 20, 7, ox, oy);
    s.circle(0, 66 + b, 17);                          // head
    s.poly({-13, 70 + b, -38, 82 + b, -16, 60 + b});  // ears
    s.poly({13, 70 + b, 38, 82 + b, 16, 60 + b});
    eyes(s, 69 + b, 7, 3.5);
    s.cut(true);
    s.poly({-7, 57 + b, 7, 57 + b, 0, p.strike() ? 52 + b : 55 + b});
    s.cut(false);
}

void spider(Sketch& s, const Pose& p) {
    const double b = p.bob * 0.6;
    for (int i = 0; i < 4; ++i) {
        for (int side : {-1, 1}) {
            const bool lifted = ((i % 2 == 0) == (side < 0)) ? p.liftL > 0 : p.liftR > 0;
            double kneeX = side * (30 + i * 8), kneeY = 62 - i * 6 + b;
            double footX = side * (38 + i * 10), footY = lifted ? 8 : 0;
            if (i == 0 && p.windUp()) kneeY = 80, footX = side * 26, footY = 96;
            if (i == 0 && p.strike()) kneeY = 56, footX = side * 14, footY = 14;
            s.limb(side * 8, 40 + b, kneeX, kneeY, 5.5);
            s.limb(kneeX, kneeY, footX, footY, 4.5);
        }
    }
    s.ellipse(0, 46 + b, 22, 20);  // abdomen
    s.circle(0, 30 + b, 12);       // head
    s.cut(true);
    for (int i : {-1, 1}) {
        s.circle(i * 4.5, 33 + b, 2.6);
        s.circle(i * 9, 36 + b, 1.8);
    }
    s.cut(false);
    const double fang = p.strike() ? 10 : 16;
    s.limb(-4, 22 + b, -6, fang + b, 3.5);
    s.limb(4, 22 + b, 6, fang + b, 3.5);
}

void skeleton(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 40 + b, 5, 12, 5);
    s.limb(0, 40 + b, 0, 70 + b, 5);  // spine
    s.ellipse(0, 40 + b, 11, 5);      // pelvis
    for (int i = 0; i < 3; ++i)
        s.limb(-12 + i, 66 - i * 7 + b, 12 - i, 66 - i * 7 + b, 4);
    double hx, hy;
    s.swing(13, 70 + b, weaponArm(p, 16), 28, 4.5, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 16), 2, 34);
    double ox, oy;
    s.swing(-13, 70 + b, otherArm(p, 16), 26, 4.5, ox, oy);
    s.limb(-13, 72 + b, 13, 72 + b, 5);  // shoulders
    s.circle(0, 86 + b, 12);             // skull
    s.box(-7, 72 + b, 14, 8, 2);         // jaw
    eyes(s, 87 + b, 5, 3.6);
    s.cut(true);
    s.poly({0, 82 + b, -2, 78 + b, 2, 78 + b});
    s.cut(false);
}

void beetle(Sketch& s, const Pose& p) {
    const double b = p.bob * 0.6;
    for (int i = 0; i < 3; ++i) {
        for (int side : {-1, 1}) {
            const bool lifted = ((i % 2 == 0) == (side < 0)) ? p.liftL > 0 : p.liftR > 0;
            // arched legs: up and out from under the shell, then down to the ground
            const double kneeX = side * (40 + i * 5), kneeY = 40 + i * 9 + b + (lifted ? 6 : 0);
            s.limb(side * 22, 28 + i * 10 + b, kneeX, kneeY, 6);
            s.limb(kneeX, kneeY, side * (46 + i * 6), lifted ? 8 : 0, 4.5);
        }
    }
    s.ellipse(0, 42 + b, 30, 28);  // shell
    s.ellipse(0, 62 + b, 16, 12);  // head
    // the horn: raised to wind up, thrust down to strike
    const double tipY = p.windUp() ? 100 : (p.strike() ? 70 : 92);
    const double tipX = p.strike() ? 0 : 6;
    s.poly({-8, 66 + b, 8, 66 + b, tipX, tipY + b});
    s.cut(true);
    s.limb(0, 14 + b, 0, 58 + b, 2.5);  // the split between the wing cases
    s.cut(false);
    eyes(s, 62 + b, 8, 3);
}

void orc(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 30 + b, 9, 16, 11);
    s.box(-22, 28 + b, 44, 36, 14);  // torso
    double hx, hy;
    s.swing(21, 58 + b, weaponArm(p, 24), 28, 11, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 24), 1, 36);
    double ox, oy;
    s.swing(-21, 58 + b, otherArm(p, 24), 26, 11, ox, oy);
    s.circle(ox, oy, 6);
    s.ellipse(0, 74 + b, 14, 13);  // head
    eyes(s, 77 + b, 6, 3);
    s.cut(true);
    s.box(-7, 65 + b, 14, 4, 1.5);
    s.cut(false);
    s.poly({-6, 68 + b, -4, 75 + b, -2, 68 + b});  // tusks
    s.poly({6, 68 + b, 4, 75 + b, 2, 68 + b});
}

void troll(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 28 + b, 12, 20, 15);
    s.ellipse(0, 46 + b, 32, 28);  // belly
    double hx, hy;
    s.swing(28, 60 + b, weaponArm(p, 26), 30, 14, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 26), 0, 34);
    double ox, oy;
    s.swing(-28, 60 + b, otherArm(p, 26), 30, 14, ox, oy);
    s.circle(ox, oy, 8);
    s.ellipse(0, 78 + b, 12, 11);  // small head between heavy shoulders
    s.ellipse(0, 72 + b, 30, 8);
    eyes(s, 80 + b, 5, 2.6);
    s.cut(true);
    s.ellipse(0, 40 + b, 5, 4);  // navel
    s.cut(false);
}

void knight(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 30 + b, 8, 14, 10);
    s.box(-18, 28 + b, 36, 36, 8);  // armoured torso
    s.poly({-24, 66 + b, 24, 66 + b, 18, 58 + b, -18, 58 + b});
    double hx, hy;
    s.swing(20, 60 + b, weaponArm(p, 22), 26, 9, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 22), 2, 40);
    // the shield on the other arm, raised to guard while striking
    const double sy = p.strike() ? 48 : 40;
    s.poly({-40, sy + 22 + b, -14, sy + 22 + b, -14, sy + 4 + b, -27, sy - 8 + b, -40, sy + 4 + b});
    s.box(-12, 66 + b, 24, 24, 6);  // helmet
    s.poly({-3, 90 + b, 3, 90 + b, 0, 100 + b});
    s.cut(true);
    s.box(-8, 76 + b, 16, 3.5, 1);  // visor
    s.limb(-27, sy + 18 + b, -27, sy - 2 + b, 2.5);
    s.cut(false);
}

void minotaur(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 30 + b, 10, 17, 12);
    s.poly({-26, 66 + b, 26, 66 + b, 16, 28 + b, -16, 28 + b});  // wedge torso
    double hx, hy;
    s.swing(24, 62 + b, weaponArm(p, 24), 28, 12, hx, hy);
    heldWeapon(s, hx, hy, weaponArm(p, 24), 3, 40);
    double ox, oy;
    s.swing(-24, 62 + b, otherArm(p, 24), 28, 12, ox, oy);
    s.circle(ox, oy, 6.5);
    s.ellipse(0, 76 + b, 13, 14);  // bull head with a broad muzzle
    s.ellipse(0, 68 + b, 10, 7);
    cairo_t* cr = s.cr();
    for (int side : {-1, 1}) {  // horns
        cairo_new_path(cr);
        cairo_move_to(cr, side * 8, 84 + b);
        cairo_curve_to(cr, side * 24, 86 + b, side * 30, 92 + b, side * 28, 100 + b);
        cairo_curve_to(cr, side * 22, 92 + b, side * 16, 90 + b, side * 6, 90 + b);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    eyes(s, 79 + b, 6, 2.6);
    s.cut(true);
    s.circle(-4, 67 + b, 2);
    s.circle(4, 67 + b, 2);
    s.cut(false);
}

void golem(Sketch& s, const Pose& p) {
    const double b = p.bob * 0.7;
    // stubby stone legs
    s.box(-26 + p.liftL * 0.2, p.liftL, 18, 30 + b, 4);
    s.box(8 - p.liftR * 0.2, p.liftR, 18, 30 + b, 4);
    s.box(-30, 26 + b, 60, 44, 8);  // body block
    s.box(-13, 70 + b, 26, 20, 5);  // head block
    // huge fists: hanging, raised together, smashed down
    for (int side : {-1, 1}) {
        double fx = side * 40, fy = 30 + b + (side < 0 ? p.swing : -p.swing) * 0.3;
        if (p.windUp()) fx = side * 30, fy = 86;
        if (p.strike()) fx = side * 22, fy = 10;
        s.limb(side * 30, 62 + b, fx, fy, 13);
        s.box(fx - 10, fy - 10, 20, 20, 5);
    }
    s.cut(true);
    s.box(-8, 79 + b, 6, 4, 1);  // glowing slit eyes
    s.box(2, 79 + b, 6, 4, 1);
    s.limb(-18, 50 + b, -6, 38 + b, 2.2);  // cracks in the stone
    s.limb(10, 62 + b, 20, 48 + b, 2.2);
    s.cut(false);
}

// ---- throwers ----

// The throwing hand: cocked back over the shoulder with the shot to wind up, flung forward and
// empty to strike, swinging low while walking.
double throwArm(const Pose& p, double rest) {
    if (p.windUp()) return 170;
    if (p.strike()) return 70;
    return rest + p.swing;
}

void toad(Sketch& s, const Pose& p) {
    // A squat spitting toad: hops on splayed legs, puffs up its throat and spits.
    const bool up = p.phase == kStepLeft;  // mid-hop
    const double b = up ? 8 : (p.windUp() ? 2 : 0);
    for (int side : {-1, 1}) {
        // hind legs folded like a Z beside the body, stretched during a hop
        const double kneeX = side * (up ? 34 : 40), kneeY = up ? 16 + b : 22;
        s.limb(side * 22, 22 + b, kneeX, kneeY, 9);
        s.limb(kneeX, kneeY, side * (up ? 30 : 28), up ? 4 : 2, 7);
        s.ellipse(side * (up ? 32 : 31), up ? 4 : 3, 9, 3.5);
        // front legs
        s.limb(side * 12, 22 + b, side * 16, 3 + (up ? 4 : 0), 6);
    }
    const double puff = p.windUp() ? 6 : 0;
    s.ellipse(0, 30 + b, 30 + puff * 0.4, 20);  // body
    s.ellipse(0, 46 + b, 24, 14);               // head
    s.circle(-14, 58 + b, 8);                   // eyes bulging on top
    s.circle(14, 58 + b, 8);
    if (p.windUp()) s.ellipse(0, 28 + b, 16, 14);  // swollen throat
    s.cut(true);
    s.circle(-14, 59 + b, 3.5);
    s.circle(14, 59 + b, 3.5);
    s.ellipse(0, 40 + b, p.strike() ? 12 : 14, p.strike() ? 5 : 1.4);  // the wide mouth
    s.cut(false);
    if (p.strike()) {  // the gob of spit flying out
        s.circle(0, 76, 6);
        s.circle(-6, 88, 3);
        s.circle(5, 92, 2.4);
    }
}

void wings(Sketch& s, double y, double span, double lift) {
    for (int side : {-1, 1}) {
        s.poly({side * 6.0, y, side * span * 0.5, y + 10 + lift, side * span, y + 16 + lift,
                side * span * 0.86, y - 2 + lift * 0.5, side * span * 0.62, y + 2 + lift * 0.3,
                side * span * 0.42, y - 6, side * 6.0, y - 10});
    }
}

void fireball(Sketch& s, double x, double y, double r) {
    s.circle(x, y, r);
    s.poly({x - r, y, x, y + r * 2.2, x + r, y});
}

void imp(Sketch& s, const Pose& p) {
    const double b = p.bob;
    const double flap = p.walking() ? (p.phase == kStepLeft ? 10 : -6) : (p.windUp() ? 14 : -8);
    wings(s, 56 + b, 48, flap);
    legs(s, p, 26 + b, 5, 10, 6);
    s.ellipse(0, 40 + b, 12, 16);
    double hx, hy;
    s.swing(10, 50 + b, throwArm(p, 20), 18, 5, hx, hy);
    if (!p.strike()) fireball(s, hx, hy + 4, 5);
    double ox, oy;
    s.swing(-10, 50 + b, otherArm(p, 20), 16, 5, ox, oy);
    s.circle(0, 64 + b, 11);
    s.poly({-8, 70 + b, -12, 84 + b, -3, 73 + b});  // horns
    s.poly({8, 70 + b, 12, 84 + b, 3, 73 + b});
    cairo_t* cr = s.cr();
    cairo_new_path(cr);  // barbed tail
    cairo_move_to(cr, 4, 28 + b);
    cairo_curve_to(cr, 20, 16, 26, 30, 30, 20);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    s.poly({30, 14, 36, 22, 26, 24});
    eyes(s, 65 + b, 4.5, 2.6);
}

void mushroom(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 18 + b, 6, 12, 8);
    s.box(-13, 14 + b, 26, 36, 10);  // stalk
    const double tilt = p.windUp() ? 6 : (p.strike() ? -8 : 0);
    cairo_t* cr = s.cr();
    cairo_save(cr);
    cairo_translate(cr, 0, 50 + b);
    cairo_rotate(cr, tilt * M_PI / 180);
    const double squash = p.strike() ? 0.85 : 1.0;
    cairo_new_path(cr);
    cairo_move_to(cr, -42, 0);
    cairo_curve_to(cr, -44, 36 * squash, 44, 36 * squash, 42, 0);
    cairo_curve_to(cr, 20, 6, -20, 6, -42, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    s.cut(true);
    s.circle(-20, 14 * squash, 5);
    s.circle(6, 22 * squash, 6);
    s.circle(26, 10 * squash, 4);
    s.cut(false);
    cairo_restore(cr);
    if (p.strike()) {  // a puff of spores thrown forward
        s.circle(-30, 78, 5);
        s.circle(-20, 88, 4);
        s.circle(30, 82, 4.5);
        s.circle(22, 92, 3);
    }
    eyes(s, 36 + b, 5, 3);
    double ox, oy;
    s.swing(12, 34 + b, p.windUp() ? 60 : 20 + p.swing, 14, 5, ox, oy);
    s.swing(-12, 34 + b, -20 + p.swing, 14, 5, ox, oy);
}

void archer(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 28 + b, 7, 13, 8);
    s.poly({-16, 30 + b, 16, 30 + b, 12, 58 + b, -12, 58 + b});  // tunic
    s.circle(0, 68 + b, 12);
    s.poly({-14, 66 + b, 14, 66 + b, 0, 92 + b});  // hood
    eyes(s, 68 + b, 5, 2.8);
    // the bow held out on the left, the string hand drawing on the right
    const double bowX = -28, bowY = 54 + b;
    cairo_t* cr = s.cr();
    s.limb(-12, 56 + b, bowX, bowY, 6);
    cairo_new_path(cr);
    cairo_move_to(cr, bowX - 4, bowY + 24);
    cairo_curve_to(cr, bowX - 18, bowY + 8, bowX - 18, bowY - 8, bowX - 4, bowY - 24);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    const double pull = p.windUp() ? 26 : (p.strike() ? 2 : 10);
    const double sx = bowX - 4 + pull;
    s.limb(bowX - 4, bowY + 24, sx, bowY, 1.5);
    s.limb(bowX - 4, bowY - 24, sx, bowY, 1.5);
    s.limb(12, 56 + b, sx, bowY, 6);
    if (!p.strike()) s.limb(sx, bowY, bowX - 14, bowY + (p.walking() ? -6 : 0), 2.5);  // the arrow
}

void ghost(Sketch& s, const Pose& p) {
    const double f = p.walking() ? (p.phase == kStepLeft ? 4 : 0) : (p.windUp() ? 8 : 2);
    cairo_t* cr = s.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, -30, 10 + f);
    cairo_curve_to(cr, -34, 60 + f, -26, 92 + f, 0, 92 + f);
    cairo_curve_to(cr, 26, 92 + f, 34, 60 + f, 30, 10 + f);
    const double w = p.phase == kStepRight ? 1 : -1;  // the hem ripples one way, then the other
    for (int i = 0; i < 4; ++i) {
        const double x0 = 30 - i * 15;
        cairo_curve_to(cr, x0 - 4, 10 + f + w * 6, x0 - 11, 10 + f - w * 8, x0 - 15, 4 + f + (i % 2) * 6);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    double hx, hy;
    const double a = p.windUp() ? 150 : (p.strike() ? 80 : 50 + p.swing);
    s.swing(24, 58 + f, a, 22, 8, hx, hy);
    s.swing(-24, 58 + f, -a, 22, 8, hx, hy);
    s.cut(true);
    s.ellipse(-10, 66 + f, 5, 7);
    s.ellipse(10, 66 + f, 5, 7);
    s.ellipse(0, 48 + f, 6, p.strike() ? 9 : 5);
    s.cut(false);
}

void shaman(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 26 + b, 7, 13, 8);
    s.poly({-18, 26 + b, 18, 26 + b, 13, 60 + b, -13, 60 + b});  // grass skirt and body
    for (int i = 0; i < 6; ++i)
        s.limb(-15 + i * 6, 28 + b, -16 + i * 6.4, 20 + b, 3);
    // the staff with its orb: carried upright, lifted high to call, thrust out to cast
    double hx = 20 + p.swing * 0.1, hy = 44 + b, bx = 20, by = 8 + b, tx = 22 + p.swing * 0.2, ty = 94 + b;
    if (p.windUp()) hx = 20, hy = 84, bx = 20, by = 56, tx = 24, ty = 120;
    if (p.strike()) hx = 30, hy = 58, bx = 20, by = 44, tx = 50, ty = 86;
    s.limb(14, 56 + b, hx, hy, 6);
    s.limb(bx, by, tx, ty, 3.5);
    s.circle(tx, ty + 4, 7);
    double ox, oy;
    s.swing(-14, 56 + b, otherArm(p, 18), 18, 6, ox, oy);
    s.box(-13, 60 + b, 26, 26, 6);  // mask
    for (int i = 0; i < 5; ++i) {   // feathers
        const double ang = (-50 + i * 25) * M_PI / 180;
        s.limb(0, 80 + b, std::sin(ang) * 22, 80 + b + std::cos(ang) * 18, 4.5);
    }
    s.cut(true);
    s.poly({-9, 76 + b, -3, 74 + b, -5, 70 + b});
    s.poly({9, 76 + b, 3, 74 + b, 5, 70 + b});
    s.box(-6, 64 + b, 12, 3, 1);
    s.cut(false);
}

void floatingEye(Sketch& s, const Pose& p) {
    const double f = p.walking() ? (p.phase == kStepLeft ? 5 : 1) : (p.windUp() ? 8 : 0);
    // tentacles trailing below, curling one way and then the other
    cairo_t* cr = s.cr();
    for (int i = 0; i < 5; ++i) {
        const double x = -20 + i * 10;
        const double sway = (p.phase == kStepLeft ? 6 : -6) * ((i % 2) ? 1 : -1);
        cairo_new_path(cr);
        cairo_move_to(cr, x, 40 + f);
        cairo_curve_to(cr, x + sway, 28 + f, x - sway, 16 + f, x + sway * 0.5, 4 + f);
        cairo_set_line_width(cr, 5 - std::abs(i - 2) * 0.6);
        cairo_stroke(cr);
    }
    wings(s, 64 + f, 50, p.windUp() ? 12 : (p.phase == kStepLeft ? 6 : -4));
    s.circle(0, 62 + f, 26);
    s.cut(true);
    const double open = p.strike() ? 14 : (p.windUp() ? 6 : 10);
    s.ellipse(0, 62 + f, 17, open);
    s.cut(false);
    s.circle(0, 62 + f, open * 0.6);  // the pupil
    s.cut(true);
    s.circle(2, 64 + f, open * 0.2);
    s.cut(false);
}

void witch(Sketch& s, const Pose& p) {
    const double b = p.bob;
    legs(s, p, 16 + b, 7, 12, 7);
    s.poly({-22, 12 + b, 22, 12 + b, 10, 62 + b, -10, 62 + b});  // robe
    s.circle(0, 66 + b, 11);
    s.ellipse(0, 74 + b, 24, 4.5);                      // hat brim
    s.poly({-12, 74 + b, 12, 74 + b, 14, 100, 4, 90});  // hat, its tip bent
    double hx, hy;
    const double a = throwArm(p, 24);
    s.swing(10, 56 + b, a, 22, 6, hx, hy);
    if (!p.strike()) {  // a potion flask in the throwing hand
        s.circle(hx, hy + 5, 6);
        s.box(hx - 2, hy + 9, 4, 6, 1);
    }
    double ox, oy;
    s.swing(-10, 56 + b, otherArm(p, 24), 22, 6, ox, oy);
    s.limb(ox, oy + 30, ox, oy - 20, 3);  // a crooked staff
    s.circle(ox, oy + 30, 4);
    eyes(s, 67 + b, 4.5, 2.4);
    s.poly({0, 64 + b, 7, 58 + b, 0, 61 + b});  // the nose
}

void dragon(Sketch& s, const Pose& p) {
    const double b = p.bob;
    const double flap = p.walking() ? (p.phase == kStepLeft ? 12 : -4) : (p.windUp() ? 18 : -10);
    wings(s, 52 + b, 68, flap);
    legs(s, p, 24 + b, 10, 18, 10);
    s.ellipse(0, 38 + b, 22, 22);  // body
    cairo_t* cr = s.cr();
    cairo_new_path(cr);  // tail sweeping aside
    cairo_move_to(cr, 12, 22 + b);
    cairo_curve_to(cr, 34, 10, 44, 16, 50, 6);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    s.poly({48, 0, 58, 8, 46, 12});
    // neck and head: reared back to draw breath, thrust down to spit
    const double hy = p.windUp() ? 88 : (p.strike() ? 66 : 80);
    s.limb(0, 50 + b, 0, hy + b - 6, 14);
    s.ellipse(0, hy + b, 14, 11);
    s.poly({-10, hy + 6 + b, -16, hy + 20 + b, -4, hy + 10 + b});
    s.poly({10, hy + 6 + b, 16, hy + 20 + b, 4, hy + 10 + b});
    if (p.strike()) fireball(s, 0, hy - 22 + b, 7);
    eyes(s, hy + 2 + b, 6, 2.6);
    s.cut(true);
    s.ellipse(0, 34 + b, 10, 14);  // a paler belly shows as a gap
    s.cut(false);
    s.ellipse(0, 34 + b, 7, 11);
}

void demon(Sketch& s, const Pose& p) {
    const double b = p.bob;
    // a towering robed caster with a horned crown and a fireball between its claws
    s.poly({-30, 0, 30, 0, 18, 64 + b, -18, 64 + b});
    s.poly({-26, 70 + b, 26, 70 + b, 20, 56 + b, -20, 56 + b});
    // the robe's hem shuffles as it walks
    s.cut(true);
    s.poly({-30, 0, -10 + p.liftL, 0, -22, 6 + p.liftL});
    s.poly({30, 0, 10 - p.liftR, 0, 22, 6 + p.liftR});
    s.cut(false);
    const double a = p.windUp() ? 150 : (p.strike() ? 75 : 30 + p.swing);
    double lx, ly, rx, ry;
    s.swing(22, 64 + b, a, 26, 9, rx, ry);
    s.swing(-22, 64 + b, -a, 26, 9, lx, ly);
    for (int side : {-1, 1}) {  // claws
        const double cx = side > 0 ? rx : lx, cy = side > 0 ? ry : ly;
        for (int k = -1; k <= 1; ++k)
            s.limb(cx, cy, cx + side * 4 + k * 3, cy - 7, 2.2);
    }
    if (p.windUp()) fireball(s, 0, 110, 8);  // conjured high between the raised claws
    s.circle(0, 78 + b, 12);
    for (int side : {-1, 1}) {
        cairo_t* cr = s.cr();
        cairo_new_path(cr);
        cairo_move_to(cr, side * 8, 84 + b);
        cairo_curve_to(cr, side * 20, 88 + b, side * 22, 94 + b, side * 18, 100);
        cairo_curve_to(cr, side * 16, 94 + b, side * 12, 92 + b, side * 4, 90 + b);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    s.poly({-6, 88 + b, -3, 96, 0, 89 + b, 3, 96, 6, 88 + b});  // crown
    s.cut(true);
    s.poly({-9, 80 + b, -3, 78 + b, -4, 75 + b});
    s.poly({9, 80 + b, 3, 78 + b, 4, 75 + b});
    s.cut(false);
}

struct Creature {
    void (*draw)(Sketch&, const Pose&);
    double aspect;  // width over height of the frame
};

const Creature kCreatures[20] = {
    {slime, 1.05},  {goblin, 0.95},     {spider, 1.6},    {skeleton, 0.9}, {beetle, 1.05},
    {orc, 1.05},    {troll, 1.2},       {knight, 1.0},    {minotaur, 1.2}, {golem, 1.15},
    {toad, 1.1},    {imp, 1.05},        {mushroom, 0.95}, {archer, 0.9},   {ghost, 0.9},
    {shaman, 0.95}, {floatingEye, 1.1}, {witch, 0.95},    {dragon, 1.45},  {demon, 1.05},
};

}  // namespace

namespace {

// The columns and rows a picture's opaque pixels reach.
struct Extent {
    int left, right, top;
};

Extent opaqueExtent(Canvas& c) {
    Extent e{c.width(), -1, c.height()};
    for (int y = 0; y < c.height(); ++y) {
        const uint32_t* row = c.row(y);
        for (int x = 0; x < c.width(); ++x) {
            if ((row[x] >> 24) == 0) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
        }
    }
    return e;
}

}  // namespace

void drawEnemies(FrameList& frames) {
    static const char* kFrameNames[4] = {"move_1", "move_2", "attk_1", "attk_2"};
    static const Phase kPhases[4] = {kStepLeft, kStepRight, kWindUp, kStrike};
    for (int kind = 1; kind <= 20; ++kind) {
        const Creature& c = kCreatures[kind - 1];
        const int tier = (kind - 1) % 10;
        // Toughness grows with the kind inside each group; throwers stand a little smaller.
        const int height = kind <= 10 ? 52 + tier * 8 : 48 + tier * 7;
        // Draw the four poses on roomy canvases, then cut all four to one frame that holds every
        // pose, centred on the creature so the feet stay on the anchor whichever frame shows.
        const int roomW = static_cast<int>(height * c.aspect * 2.2), roomH = height * 3 / 2;
        std::unique_ptr<Canvas> poses[4];
        Extent all{roomW, -1, roomH};
        for (int f = 0; f < 4; ++f) {
            poses[f] = std::make_unique<Canvas>(roomW, roomH);
            {
                Sketch sketch(poses[f]->cr(), roomW, roomH, 100.0 * roomH / height);
                cairo_translate(poses[f]->cr(), 0, 1.5);
                // a slight waddle from one foot to the other makes the two steps read as walking
                if (f < 2) cairo_rotate(poses[f]->cr(), (f == 0 ? 3.0 : -3.0) * M_PI / 180);
                c.draw(sketch, poseFor(kPhases[f]));
            }
            const Extent e = opaqueExtent(*poses[f]);
            all = Extent{std::min(all.left, e.left), std::max(all.right, e.right), std::min(all.top, e.top)};
        }
        const int half = std::max(roomW / 2 - all.left, all.right + 1 - roomW / 2) + 1;
        const int top = std::max(0, all.top - 1);
        for (int f = 0; f < 4; ++f) {
            Canvas& out =
                frames.add(std::to_string(kind) + "_" + kFrameNames[f] + ".png", 2 * half, roomH - top);
            cairo_set_source_surface(out.cr(), poses[f]->surface(), half - roomW / 2, -top);
            cairo_paint(out.cr());
        }
    }
}
