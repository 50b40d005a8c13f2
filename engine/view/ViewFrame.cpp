#include "engine/view/ViewFrame.h"

#include <algorithm>

namespace eng {

ViewFrame ViewFrame::compute(Size designSize, Size logicalFrame, Size drawable) {
    ViewFrame frame;
    frame.pixelHeight = drawable.height;
    // A minimised window has no drawable; a zero scale would turn its pointer positions into NaN.
    if (logicalFrame.width <= 0 || logicalFrame.height <= 0 || drawable.width <= 0 || drawable.height <= 0)
        return frame;
    const float contentScale = designSize.height > 0 ? logicalFrame.height / designSize.height : 1.0f;
    const float fit = std::min(drawable.width / logicalFrame.width, drawable.height / logicalFrame.height);
    frame.scale = contentScale * fit;
    frame.picture = {logicalFrame.width * fit, logicalFrame.height * fit};
    frame.offset = {(drawable.width - frame.picture.width) / 2, (drawable.height - frame.picture.height) / 2};
    return frame;
}

}  // namespace eng
