// The frame statistics drawn over the scene's top-left corner: light text on a dark box, one figure a
// line, with lines the application adds.
#pragma once

#include <string>

#include "engine/app/FrameReport.h"
#include "engine/scene/Node.h"

namespace eng {

class Label;
class LayerColor;

class StatsOverlay : public Node {
public:
    // Null (logged) when the TrueType font cannot be loaded.
    static StatsOverlay* create(const std::string& fontFile);
    bool initWithFont(const std::string& fontFile);

    // Shows the figures, with `extra` lines below them, in the top-left corner of the visible area.
    void show(const FrameReport& report, const std::string& extra, const Size& visibleSize);

private:
    Label* text_ = nullptr;
    LayerColor* box_ = nullptr;
};

}  // namespace eng
