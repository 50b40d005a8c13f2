/*
 * Composes one large PNG from the generated frames, partly as mock screens and partly as plain
 * lists. writeContactSheet() sets the shared caption font, then draws section after section; some
 * sections return the y below them, which places the next ones. Colouring is done in software on a
 * copy of the picture, which is then blitted. Frames are looked up by name, and every name asked
 * for has to be in the list.
 */
#include "tools/assetgen/ContactSheet.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/FieldPictures.h"

namespace {

// Wide enough for the popup mock, which starts at 2150 and is 740 wide, so it ends at 2890.
constexpr int kSheetWidth = 2900;

// The game's colouring of a sprite: every channel multiplied by the colour.
std::unique_ptr<Canvas> tinted(const Canvas& src, Rgb c) {
    // The pixels are premultiplied, so alpha stays as it is and factors from 0 to 1 keep each
    // colour within it. A channel of 200 times 0.5 gives 100, and black turns the picture into a
    // silhouette with the same soft edges.
    auto out = std::make_unique<Canvas>(src.width(), src.height());
    // row() is not const because it hands out writable memory; the source is only read here.
    Canvas& s = const_cast<Canvas&>(src);
    for (int y = 0; y < src.height(); ++y) {
        const uint32_t* in = s.row(y);
        uint32_t* o = out->row(y);
        for (int x = 0; x < src.width(); ++x) {
            const uint32_t p = in[x];
            const uint32_t a = p >> 24;
            const uint32_t r = static_cast<uint32_t>(((p >> 16) & 0xff) * c.r + 0.5);
            const uint32_t g = static_cast<uint32_t>(((p >> 8) & 0xff) * c.g + 0.5);
            const uint32_t b = static_cast<uint32_t>((p & 0xff) * c.b + 0.5);
            o[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // These pixels were written behind cairo's back, so it must be told before the copy serves as
    // a source.
    out->markDirty();
    return out;
}

// Translating before scaling keeps x and y in the caller's units; only the picture shrinks or
// grows.
void blit(cairo_t* cr, const Canvas& img, double x, double y, double scale = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, img.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Makes a fresh tinted copy for each call and frees it on return, so img itself never changes.
void blitTinted(cairo_t* cr, const Canvas& img, Rgb c, double x, double y, double scale = 1.0) {
    auto t = tinted(img, c);
    blit(cr, *t, x, y, scale);
}

// Used by caption() and centredText(), so it must be set before either runs.
const FontFace* captionFont = nullptr;

// x and y give the start of the text's baseline, not its top left corner.
void caption(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb c) {
    captionFont->select(cr, size);
    setColor(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The name must exist, because the result of find() is dereferenced at once.
const Canvas& frame(const FrameList& frames, const std::string& name) {
    return *frames.find(name)->image;
}

// A battle strip: the bottom of the field with the enemies walking down to the wall.
double battleStrip(cairo_t* cr, const ContactSheetInput& in, double top) {
    const double stripH = 720;
    cairo_save(cr);
    cairo_rectangle(cr, 0, top, kFieldWidth, stripH);
    cairo_clip(cr);
    // field y = 0 is the bottom of the strip
    const double base = top + stripH;
    // The picture's top goes kFieldHeight above the base, so a backdrop of that height shows its
    // lowest 720 rows and the clip cuts off the rest.
    blit(cr, *in.fieldBackdrop, 0, base - kFieldHeight);
    const FrameList& f = *in.frames;
    struct Walker {
        int kind;
        double x, y;
        const char* frame;
        double scale;
    };
    // kind and frame form the picture's name: the first entry draws 1_attk_2.png, centred on x =
    // 60 with its lower edge 208 above the field's bottom. Later entries cover earlier ones.
    const Walker walkers[] = {
        {1, 60, 208, "attk_2", 1},   {11, 140, 380, "move_1", 1}, {4, 220, 208, "attk_1", 1},
        {15, 300, 300, "move_2", 1}, {9, 400, 208, "attk_1", 1},  {19, 520, 420, "move_1", 1},
        {10, 620, 208, "move_2", 1}, {13, 700, 230, "attk_2", 1}, {3, 470, 560, "move_1", 1},
        {20, 240, 560, "attk_1", 1}, {7, 120, 208, "move_1", 0.8}};
    for (const Walker& w : walkers) {
        const Canvas& img = frame(f, std::to_string(w.kind) + "_" + w.frame + ".png");
        // x is the centre and y the lower edge, both after scaling: a picture 100 wide at scale
        // 0.8 and x = 120 spans 80 to 160.
        blitTinted(cr, img, rgb(0, 0, 0), w.x - img.width() * w.scale / 2,
                   base - w.y - img.height() * w.scale, w.scale);
    }
    // Ground and wall come after the walkers, so they hide whatever of them reaches below the
    // edge.
    blitTinted(cr, *in.fieldGround, palette::kWall, 0, base - in.fieldGround->height());
    setColor(cr, palette::kWall);
    cairo_rectangle(cr, 0, base - kWallTop, kFieldWidth, kWallTop);
    cairo_fill(cr);
    // the wall's bar and five slots
    const Canvas& barbg = frame(f, "barbg.png");
    const Canvas& bar = frame(f, "bar.png");
    // Centres the bar across the field, with its middle 20 pixels below the wall's top edge.
    const double bx = kFieldWidth / 2.0 - barbg.width() / 2.0,
                 by = base - (kWallTop - 20) - barbg.height() / 2.0;
    blitTinted(cr, barbg, palette::kPanelDark, bx, by);
    cairo_save(cr);
    // The clip cuts the bar off at 62 percent; scaling it instead would squeeze its end.
    cairo_rectangle(cr, bx + 4, by + 4, bar.width() * 0.62, bar.height());
    cairo_clip(cr);
    blitTinted(cr, bar, rgb(220, 40, 40), bx + 4, by + 4);
    cairo_restore(cr);
    for (int i = 0; i < 5; ++i) {
        // Slot centres lie at -300, -150, 0, 150 and 300 from the field's middle, and i * 2 + 1
        // picks weapons 1, 3, 5, 7 and 9.
        const double cx = kFieldWidth / 2.0 - 300 + 150 * i, cy = base - 104;
        blit(cr, frame(f, "icon_box.png"), cx - 64, cy - 64);
        blitTinted(cr, frame(f, "weapon" + std::to_string(i * 2 + 1) + ".png"), palette::kPanelDark, cx - 64,
                   cy - 64 - 6);
        // the barrel standing on the wall
        setColor(cr, palette::kWall);
        // The barrels are centred at 75, 225, 375, 525 and 675, and half of their 32 rows rise
        // above the wall's top edge.
        cairo_rectangle(cr, 75 + 150 * i - 8, base - kWallTop - 16, 16, 32);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return top + stripH;
}

// Kinds run across the rows, so row 2, column 1 holds kind 10. Each kind starts after the four
// pictures of the one before, so columns line up between rows only if the widths agree.
double enemyGrid(cairo_t* cr, const FrameList& f, double x0, double top) {
    static const char* names[4] = {"move_1", "move_2", "attk_1", "attk_2"};
    double y = top;
    for (int row = 0; row < 5; ++row) {
        double x = x0;
        for (int col = 0; col < 4; ++col) {
            const int kind = row * 4 + col + 1;
            double kx = x;
            for (int i = 0; i < 4; ++i) {
                const Canvas& img = frame(f, std::to_string(kind) + "_" + names[i] + ".png");
                // All pictures of a row stand on the line y + 130 whatever their height, with the
                // caption's baseline 18 pixels below it.
                blitTinted(cr, img, rgb(0, 0, 0), kx, y + 130 - img.height());
                kx += img.width() + 6;
            }
            caption(cr, std::to_string(kind), x, y + 148, 14, palette::kPanel);
            x = kx + 40;
        }
        y += 162;
    }
    return y;
}

double tiles(cairo_t* cr, const FrameList& f, double x0, double top) {
    // Item tiles the way the inventory draws them: dark icon on the box, stars, level and slot mark.
    const Canvas& box = frame(f, "icon_box.png");
    const Canvas& star = frame(f, "star.png");
    double x = x0;
    for (int i = 1; i <= 20; ++i) {
        const bool weapon = i <= 10;
        // Ten weapons come first, then ten parts, each counted from 1. For i = 13 this is
        // part3.png, in the second row and third column.
        const int k = weapon ? i : i - 10;
        const double tx = x + ((i - 1) % 10) * 136, ty = top + ((i - 1) / 10) * 136;
        blit(cr, box, tx, ty);
        blitTinted(cr, frame(f, (weapon ? "weapon" : "part") + std::to_string(k) + ".png"),
                   palette::kPanelDark, tx, ty - 6);
        // Above grade 5 the stars start again at one in the second colour: grade 4 shows four
        // yellow stars, grade 7 two red ones.
        const int grade = (k - 1) % 10 + 1, n = grade <= 5 ? grade : grade - 5;
        const Rgb sc = grade < 6 ? rgb(255, 255, 150) : rgb(255, 150, 150);
        // Stars stand 22 pixels apart, centred on the middle of a 128-pixel tile: three of them
        // start at 64 - 33 = 31 and, at 22 pixels each, end at 97.
        for (int s = 0; s < n; ++s)
            blitTinted(cr, star, sc, tx + 64 - 11 * n + 22 * s, ty + 128 - 16 - 11);
        if (weapon && k <= 5) {
            blit(cr, frame(f, "icon_box_s.png"), tx, ty);
            blit(cr, frame(f, "icon_box_equip" + std::to_string(k) + ".png"), tx + 6, ty + 6);
        }
    }
    // the same icons at 60 pixels
    const double smallTop = top + 280;
    // The step of 66 leaves 6 pixels between the reduced tiles, and starting at 280 clears the two
    // rows of 136 above.
    for (int i = 1; i <= 20; ++i) {
        const bool weapon = i <= 10;
        const int k = weapon ? i : i - 10;
        const double tx = x0 + (i - 1) * 66;
        blit(cr, box, tx, smallTop, 60.0 / 128);
        blitTinted(cr, frame(f, (weapon ? "weapon" : "part") + std::to_string(k) + ".png"),
                   palette::kPanelDark, tx, smallTop, 60.0 / 128);
    }
    return smallTop + 70;
}

// Draws a picture nine-sliced into the rectangle, with insets (left, top, right, bottom) in pixels;
// colour multiplies it as the game's tint does.
void nineSlice(cairo_t* cr, const Canvas& img, Rgb colour, double l, double t, double r, double b, double x,
               double y, double w, double h) {
    // Cuts source and target at matching lines, so the corners keep their size, the edges stretch
    // one way and the middle both ways. A picture 90 wide with insets of 30, drawn 460 wide at x =
    // 0, maps the cuts 0, 30, 60, 90 to 0, 30, 430, 460.
    auto tintedImg = tinted(img, colour);
    const double sx[4] = {0, l, img.width() - r, static_cast<double>(img.width())};
    const double sy[4] = {0, t, img.height() - b, static_cast<double>(img.height())};
    const double dx[4] = {x, x + l, x + w - r, x + w};
    const double dy[4] = {y, y + t, y + h - b, y + h};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const double sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            const double dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            // A slice is empty when its inset is zero or the insets use up the whole side;
            // skipping it also avoids dividing by zero below.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            cairo_save(cr);
            cairo_rectangle(cr, dx[i], dy[j], dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dx[i], dy[j]);
            cairo_scale(cr, dw / sw, dh / sh);
            // Puts the slice's own corner on the translated origin, so that the scale fits exactly
            // this slice to the clip.
            cairo_set_source_surface(cr, tintedImg->surface(), -sx[i], -sy[j]);
            // Without PAD, filtering at the picture's outer edge would mix in transparent pixels.
            // It applies to the current source pattern, so it has to follow the call that sets the
            // source.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

// Centres the ink, not the advance, which is why the bearings are subtracted. For cx = 100, a
// bearing of 2 and a width of 40, the pen starts at 78 and the ink covers 80 to 120.
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb c) {
    captionFont->select(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    setColor(cr, c);
    cairo_move_to(cr, cx - e.x_bearing - e.width / 2, cy - e.y_bearing - e.height / 2);
    cairo_show_text(cr, text.c_str());
}

// Two popups as the screens build them: the panel and buttons nine-sliced from the box picture.
void popupMock(cairo_t* cr, const FrameList& f, double x0, double top) {
    const Canvas& box = frame(f, "icon_box.png");
    // One third serves as the inset on all four sides, so the box picture's corners stay
    // unstretched at each panel size.
    const double third = box.width() / 3.0;
    setColor(cr, rgb(0, 0, 0), 0.78);
    cairo_rectangle(cr, x0, top, 740, 1180);
    cairo_fill(cr);
    // the options popup: panel 460 x 520, inner area, title, close button, two big buttons
    const double px = x0 + 140, py = top + 30, pw = 460, ph = 520;
    nineSlice(cr, box, palette::kWhite, third, third, third, third, px, py, pw, ph);
    setColor(cr, palette::kPanelDark);
    cairo_rectangle(cr, px + 18, py + 82, pw - 36, ph - 100);
    cairo_fill(cr);
    centredText(cr, "설정 Settings", px + pw / 2, py + 46, 40, palette::kLight);
    centredText(cr, "X", px + pw - 46, py + 46, 48, palette::kLight);
    // 26 + 408 / 2 = 230 is the middle of the 460-wide panel, so the icon and the label below use
    // px + 230 as their centre.
    nineSlice(cr, box, palette::kWhite, third, third, third, third, px + 26, py + 100, 408, 200);
    const Canvas& sound = frame(f, "icon_sound_on.png");
    blit(cr, sound, px + 230 - sound.width() / 2.0, py + 200 - sound.height() / 2.0);
    // Grey 128 halves the box's brightness, which together with the grey label makes this button
    // look inactive.
    nineSlice(cr, box, rgb(128, 128, 128), third, third, third, third, px + 26, py + 304, 408, 200);
    centredText(cr, "Support", px + 230, py + 404, 64, rgb(128, 128, 128));
    // the default popup: box 600 x 500 with two boxed text buttons 280 x 80
    const double dx = x0 + 70, dy = top + 600, dw = 600, dh = 500;
    nineSlice(cr, box, palette::kWhite, third, third, third, third, dx, dy, dw, dh);
    centredText(cr, "게임 종료 Quit?", dx + dw / 2, dy + 80, 34, palette::kLight);
    centredText(cr, "진행 상황은 저장됩니다.", dx + dw / 2, dy + 220, 28, palette::kLight);
    centredText(cr, "Your progress is saved.", dx + dw / 2, dy + 262, 28, palette::kLight);
    for (int i = 0; i < 2; ++i) {
        // The buttons span 14 to 294 and 306 to 586 within the 600-wide box, leaving 12 pixels
        // between them and 14 at the sides and below.
        const double bx = dx + dw / 2 - 146 + 292 * i - 140, by = dy + dh - 54 - 40;
        nineSlice(cr, box, palette::kWhite, third, third, third, third, bx, by, 280, 80);
        centredText(cr, i == 0 ? "예 Yes" : "아니요 No", bx + 140, by + 40, 26, palette::kLight);
    }
    // a toast and a goods box, nine-sliced from the small circle with its own insets
    const Canvas& c16 = frame(f, "circle_16.png");
    // Insets of 7 keep the round ends in shape while the part between them stretches to 646
    // pixels.
    nineSlice(cr, c16, palette::kPanelDark, 7, 7, 7, 7, x0 + 40, top + 1130, 660, 40);
    centredText(cr, "골드가 부족합니다 Not enough gold", x0 + 370, top + 1150, 28, palette::kLight);
}

// The top of the battle screen: goods counters, the stage arrows and the four round buttons.
double hudMock(cairo_t* cr, const FrameList& f, double x0, double top) {
    setColor(cr, palette::kBackdrop);
    cairo_rectangle(cr, x0, top, 750, 150);
    cairo_fill(cr);
    const double cy = top + 36;
    // Each pair is a left edge and a width. The icon is centred on the left edge, so half of it
    // sticks out of the box.
    const double boxes[3][2] = {{30, 140}, {200, 110}, {340, 110}};
    const char* icons[3] = {"icon_gold.png", "icon_coin.png", "icon_ruby.png"};
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, x0 + boxes[i][0], cy - 20, boxes[i][1], 40, 8);
        setColor(cr, palette::kPanelDark);
        cairo_fill(cr);
        const Canvas& icon = frame(f, icons[i]);
        blit(cr, icon, x0 + boxes[i][0] - icon.width() / 2.0, cy - icon.height() / 2.0);
    }
    for (int i = 0; i < 4; ++i) {
        static const char* tops[4] = {"icon_top_manage.png", "icon_top_mission.png", "icon_top_shop.png",
                                      "icon_top_option.png"};
        // Button centres lie at 500, 570, 640 and 710. The 28.8 is half of a 72-pixel circle at
        // scale 0.8, just as 0.48 is half of the icon's 0.96.
        const double bx = x0 + 375 + 125 + 70 * i;
        const Canvas& circle = frame(f, "circle_72.png");
        blitTinted(cr, circle, palette::kWall, bx - 28.8, cy - 28.8, 0.8);
        const Canvas& icon = frame(f, tops[i]);
        blit(cr, icon, bx - icon.width() * 0.48, cy - icon.height() * 0.48, 0.96);
        // Only the second button carries the small alarm dot at its upper right.
        if (i == 1) blitTinted(cr, frame(f, "circle_16.png"), palette::kAlarm, bx + 14, cy - 28, 0.8);
    }
    const double sy = top + 110;
    roundedRect(cr, x0 + 375 - 120, sy - 36, 240, 72, 14);
    setColor(cr, palette::kWall);
    cairo_fill(cr);
    const Canvas& l = frame(f, "icon_arrow_l.png");
    // The arrows are centred 152 pixels either side of the middle, 32 beyond the ends of the stage
    // box.
    blitTinted(cr, l, palette::kWall, x0 + 375 - 152 - l.width() / 2.0, sy - l.height() / 2.0);
    blitTinted(cr, frame(f, "icon_arrow_r.png"), palette::kWall, x0 + 375 + 152 - l.width() / 2.0,
               sy - l.height() / 2.0);
    return top + 150;
}

double allFrames(cairo_t* cr, const FrameList& f, double top) {
    // Every frame of the sheet on a dark tile, named, enemies excepted (they have their own grid).
    double x = 10, y = top, rowH = 0;
    for (const Frame& fr : f.frames()) {
        // Enemy pictures are named by number, as in 3_move_1.png, so a leading digit marks them.
        if (fr.name[0] >= '0' && fr.name[0] <= '9') continue;
        const Canvas& img = *fr.image;
        // The minimum of 70 gives captions some room under narrow pictures: a 30x40 picture gets
        // an 82x68 tile.
        const double cw = std::max(img.width(), 70) + 12, ch = img.height() + 28;
        // Wraps at 2120 to stay clear of the popups, which begin at 2150.
        if (x + cw > 2120) {
            x = 10;
            y += rowH + 8;
            rowH = 0;
        }
        setColor(cr, palette::kPanel);
        cairo_rectangle(cr, x, y, cw, ch);
        cairo_fill(cr);
        blit(cr, img, x + 6, y + 6);
        caption(cr, fr.name, x + 4, y + ch - 6, 10, palette::kLight);
        x += cw + 8;
        rowH = std::max(rowH, ch);
    }
    return y + rowH + 10;
}

}  // namespace

bool writeContactSheet(const ContactSheetInput& in, const std::string& path) {
    captionFont = in.font;
    // Five enemy rows of 162 from y = 750 end at 1560, so the popups run from 1570 to 2750 and
    // fit.
    const int height = 2800;
    Canvas sheet(kSheetWidth, height);
    cairo_t* cr = sheet.cr();
    setColor(cr, palette::kBackdrop);
    cairo_paint(cr);
    const double stripBottom = battleStrip(cr, in, 10);
    double y = tiles(cr, *in.frames, kFieldWidth + 30, 10);
    // The sample appears in red, in green and untinted; the extra 40 rows of the panel are the
    // four gaps of 10 round the three lines.
    if (in.damageFont) {
        setColor(cr, palette::kWall);
        cairo_rectangle(cr, kFieldWidth + 30, y, in.damageFont->width() + 20,
                        in.damageFont->height() * 3 + 40);
        cairo_fill(cr);
        blitTinted(cr, *in.damageFont, rgb(255, 60, 60), kFieldWidth + 40, y + 10);
        blitTinted(cr, *in.damageFont, rgb(90, 220, 90), kFieldWidth + 40, y + 20 + in.damageFont->height());
        blit(cr, *in.damageFont, kFieldWidth + 40, y + 30 + 2 * in.damageFont->height());
    }
    // This position is fixed: the tiles end at 360, which leaves 200 rows for the font sample
    // above it.
    hudMock(cr, *in.frames, kFieldWidth + 30, 560);
    // Popups and the frame list both start from the y returned here, side by side below the
    // enemies.
    y = enemyGrid(cr, *in.frames, 20, stripBottom + 20);
    popupMock(cr, *in.frames, 2150, y + 10);
    allFrames(cr, *in.frames, y + 10);
    return sheet.writePng(path);
}
