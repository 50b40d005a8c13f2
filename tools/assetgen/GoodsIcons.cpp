/*
 * Draws the three 48 by 48 goods icons into the caller's frame list, in the order gold, coin,
 * ruby. Each one adds its own canvas, fills a silhouette with the shared outline colour around it,
 * then lays flat shapes on top. Shapes overlap instead of being clipped, so paint order decides
 * what shows.
 */
#include <cmath>

#include "tools/assetgen/Draw.h"
#include "tools/assetgen/Pictures.h"

namespace {

const Rgb kOutline = rgb(41, 37, 33);

void goldIcon(FrameList& frames) {
    // A small stack of gold bars.
    Canvas& c = frames.add("icon_gold.png", 48, 48);
    cairo_t* cr = c.cr();
    auto ingot = [&](double x, double y) {
        const double pts[] = {x + 4, y, x + 18, y, x + 22, y + 11, x, y + 11};
        polygon(cr, pts, 4);
        fillWithOutline(cr, palette::kGold, kOutline, 1.6);
        const double top[] = {x + 6, y + 2, x + 16, y + 2, x + 17, y + 5, x + 5, y + 5};
        polygon(cr, top, 4);
        setColor(cr, rgb(255, 236, 150));
        cairo_fill(cr);
    };
    // The upper bars start 12 above the row below, one more than a bar's height of 11, which
    // leaves room for the outlines.
    ingot(2, 34);
    ingot(24, 34);
    ingot(13, 22);
    ingot(13, 10);
}

void coinIcon(FrameList& frames) {
    Canvas& c = frames.add("icon_coin.png", 48, 48);
    cairo_t* cr = c.cr();
    circlePath(cr, 24, 25, 20);
    fillWithOutline(cr, rgb(0, 140, 148), kOutline, 1.6);
    // Both discs reach up to y = 5 (25 - 20 and 23 - 18), so the lower disc shows as a rim that is
    // 4 pixels deep at the bottom.
    circlePath(cr, 24, 23, 18);
    setColor(cr, palette::kAccent);
    cairo_fill(cr);
    circlePath(cr, 24, 23, 12.5);
    setColor(cr, rgb(120, 222, 226));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // a diamond stamped in the middle
    const double d[] = {24, 15, 31, 23, 24, 31, 17, 23};
    polygon(cr, d, 4);
    setColor(cr, rgb(200, 245, 246));
    cairo_fill(cr);
}

void rubyIcon(FrameList& frames) {
    Canvas& c = frames.add("icon_ruby.png", 48, 48);
    cairo_t* cr = c.cr();
    const double outline[] = {12, 8, 36, 8, 45, 19, 24, 43, 3, 19};
    polygon(cr, outline, 5);
    fillWithOutline(cr, rgb(206, 32, 62), kOutline, 1.6);
    // Crown, table and lower facet all meet at y = 19, the outline's widest level, so they must
    // move together.
    const double crown[] = {12, 8, 36, 8, 45, 19, 3, 19};
    polygon(cr, crown, 4);
    setColor(cr, rgb(240, 84, 108));
    cairo_fill(cr);
    const double table[] = {17, 8, 31, 8, 34, 19, 14, 19};
    polygon(cr, table, 4);
    setColor(cr, rgb(255, 150, 165));
    cairo_fill(cr);
    const double facet[] = {14, 19, 34, 19, 24, 43};
    polygon(cr, facet, 3);
    setColor(cr, rgb(226, 52, 80));
    cairo_fill(cr);
}

}  // namespace

void drawGoodsIcons(FrameList& frames) {
    goldIcon(frames);
    coinIcon(frames);
    rubyIcon(frames);
}
