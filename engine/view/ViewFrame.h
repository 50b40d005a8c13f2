// How the design space maps onto a drawable of some pixel size: the fixed-height design resolution
// scaled into the logical frame, then the frame scaled uniformly into the drawable with centred bars.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace eng {

struct ViewFrame {
    float scale = 1;        // drawable pixels per design unit
    Vec2 offset;            // left and bottom bar widths, in drawable pixels
    Size picture;           // the part of the drawable between the bars, in pixels
    float pixelHeight = 0;  // the drawable's height

    // designSize zero means design units are frame pixels.
    static ViewFrame compute(Size designSize, Size logicalFrame, Size drawable);
    // A point of the drawable (pixels, origin top-left) in design coordinates (origin bottom-left).
    Vec2 drawableToDesign(Vec2 pixel) const {
        return {(pixel.x - offset.x) / scale, (pixelHeight - pixel.y - offset.y) / scale};
    }
    // The other way: a design point as a point of the drawable.
    Vec2 designToDrawable(Vec2 design) const {
        return {offset.x + design.x * scale, pixelHeight - offset.y - design.y * scale};
    }
};

}  // namespace eng
