/*
 * Shows the frame figures as one text label over a box that is resized to fit it on each call to
 * show.
 */
#include "engine/app/StatsOverlay.h"

#include <cstdio>

#include "engine/render/LayerColor.h"
#include "engine/text/Label.h"

namespace eng {

namespace {

constexpr float kFontSize = 22;
constexpr float kPadding = 8;

}  // namespace

StatsOverlay* StatsOverlay::create(const std::string& fontFile) {
    auto* overlay = new StatsOverlay();
    if (!overlay->initWithFont(fontFile)) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool StatsOverlay::initWithFont(const std::string& fontFile) {
    if (!Node::init()) return false;
    text_ = Label::createWithTTF("", fontFile, kFontSize);
    if (!text_) return false;
    box_ = LayerColor::create({0, 0, 0, 170});
    // Anchored at its top-left corner, so the text grows downwards as lines are added.
    text_->setAnchorPoint({0, 1});
    text_->setTextColor({255, 255, 255, 255});
    addChild(box_);
    addChild(text_);
    return true;
}

void StatsOverlay::show(const FrameReport& report, const std::string& extra, const Size& visibleSize) {
    char figures[256];
    // Figures past 255 characters are cut off here; the extra lines are joined outside the buffer
    // and keep their full length.
    std::snprintf(figures, sizeof figures,
                  "%.1f fps (%s)\nupdate %.2f ms  draw %.2f ms\n%zu draw calls  %zu triangles\n%zu nodes",
                  report.fps, report.renderer.c_str(), report.updateMs, report.drawMs, report.drawCalls,
                  report.triangles, report.nodes);
    text_->setString(extra.empty() ? std::string(figures) : std::string(figures) + "\n" + extra);
    // Measured after the text is set, since the box follows its size: text 100 high in an area
    // 1000 high gives a box 116 high placed at y 884.
    const Size text = text_->getContentSize();
    text_->setPosition(kPadding, visibleSize.height - kPadding);
    box_->setContentSize({text.width + 2 * kPadding, text.height + 2 * kPadding});
    box_->setPosition(0, visibleSize.height - text.height - 2 * kPadding);
}

}  // namespace eng
