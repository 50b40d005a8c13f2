/*
 * Sorts the frames by height, gives each a cell on left-to-right shelves, copies the pixels with
 * cairo and then repeats each frame's edge pixels into the border round it. pack() has to come
 * first, since it fills the rectangles, the size and the texture that writeTexture() and
 * writePlist() read. The rectangles leave out the border and count from the texture's top left.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

constexpr int kBorder = 1;  // extruded pixels on each side of a frame; two frames meet 2 pixels apart

// Doubles from 1 until v is reached: 300 gives 512, 512 stays 512, and 0 gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

}  // namespace

bool AtlasPacker::pack(const FrameList& frames, int width, int maxHeight) {
    std::vector<const Frame*> order;
    for (const Frame& f : frames.frames())
        order.push_back(&f);
    // Tallest first keeps the shelves tight; the name breaks ties so the layout never varies.
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        if (a->image->height() != b->image->height()) return a->image->height() > b->image->height();
        return a->name < b->name;
    });

    rects_.clear();
    int x = 0, y = 0, shelf = 0;
    for (const Frame* f : order) {
        // The cell includes both borders: a 60x30 frame takes 62x32, and in the cell at (0, 0) its
        // rectangle is (1, 1, 60, 30).
        const int cw = f->image->width() + 2 * kBorder;
        const int ch = f->image->height() + 2 * kBorder;
        if (cw > width) {
            std::fprintf(stderr, "assetgen: frame %s is wider than the atlas\n", f->name.c_str());
            return false;
        }
        // With a width of 128, two 62-pixel cells end at 124 and a third would end at 186, so it
        // opens a new shelf below the tallest cell of this one.
        if (x + cw > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        rects_.push_back(AtlasRect{f->name, x + kBorder, y + kBorder, f->image->width(), f->image->height()});
        x += cw;
        shelf = std::max(shelf, ch);
    }
    width_ = width;
    // The limit is tested after rounding up, so 300 used rows become 512 and fail a maxHeight of
    // 400.
    height_ = nextPowerOfTwo(y + shelf);
    if (height_ > maxHeight) {
        std::fprintf(stderr, "assetgen: atlas needs %d rows, more than %d\n", height_, maxHeight);
        return false;
    }

    texture_ = std::make_unique<Canvas>(width_, height_);
    cairo_t* cr = texture_->cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const AtlasRect& r : rects_) {
        const Frame* f = frames.find(r.name);
        cairo_surface_flush(f->image->surface());
        // The offset puts the picture's top left pixel on (r.x, r.y). The rectangle must bound the
        // fill, because with the SOURCE operator painting everything would clear the frames
        // already copied.
        cairo_set_source_surface(cr, f->image->surface(), r.x, r.y);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }
    for (const AtlasRect& r : rects_)
        extrude(r);
    texture_->markDirty();
    return true;
}

// Widens each row to the left and right first, so that the copied top and bottom rows fill the
// corners too. For (1, 1, 60, 30), columns 0 and 61 repeat columns 1 and 60, then rows 0 and 31
// repeat rows 1 and 30. The writes stay inside the texture because pack() keeps kBorder pixels
// free round each frame.
void AtlasPacker::extrude(const AtlasRect& r) {
    for (int yy = r.y; yy < r.y + r.h; ++yy) {
        uint32_t* row = texture_->row(yy);
        for (int b = 1; b <= kBorder; ++b) {
            row[r.x - b] = row[r.x];
            row[r.x + r.w - 1 + b] = row[r.x + r.w - 1];
        }
    }
    for (int b = 1; b <= kBorder; ++b) {
        const uint32_t* top = texture_->row(r.y);
        uint32_t* above = texture_->row(r.y - b);
        std::copy(top + r.x - kBorder, top + r.x + r.w + kBorder, above + r.x - kBorder);
        const uint32_t* bottom = texture_->row(r.y + r.h - 1);
        uint32_t* below = texture_->row(r.y + r.h - 1 + b);
        std::copy(bottom + r.x - kBorder, bottom + r.x + r.w + kBorder, below + r.x - kBorder);
    }
}

bool AtlasPacker::writeTexture(const std::string& path) const {
    // Gives false when no texture exists, as before the first pack().
    return texture_ && texture_->writePng(path);
}

bool AtlasPacker::writePlist(const std::string& path, const std::string& textureFileName) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    // Sorts a copy, so rects() keeps the packing order.
    std::vector<AtlasRect> sorted = rects_;
    std::sort(sorted.begin(), sorted.end(),
              [](const AtlasRect& a, const AtlasRect& b) { return a.name < b.name; });
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const AtlasRect& r : sorted) {
        // Frames are neither trimmed nor rotated, so the offset is zero and the source size equals
        // the frame size.
        out << "        <key>" << r.name << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>{{" << r.x << "," << r.y << "},{" << r.w
            << "," << r.h << "}}</string>\n"
            << "            <key>offset</key>\n            <string>{0,0}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << r.w << "," << r.h
            << "}}</string>\n"
            << "            <key>sourceSize</key>\n            <string>{" << r.w << "," << r.h
            << "}</string>\n"
            << "        </dict>\n";
    }
    out << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
        << "        <key>format</key>\n        <integer>2</integer>\n"
        << "        <key>size</key>\n        <string>{" << width_ << "," << height_ << "}</string>\n"
        << "        <key>textureFileName</key>\n        <string>" << textureFileName << "</string>\n"
        << "    </dict>\n</dict>\n</plist>\n";
    return static_cast<bool>(out);
}
