// The desktop ads simulation's video, drawn as a full-screen layer over the running scene: the
// network's name, a countdown and a skip button. While it shows it takes every touch.
#pragma once

#include <functional>
#include <limits>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "platform/AdsVideoPresenter.h"

namespace eng {
class Label;
class LayerColor;
}  // namespace eng

namespace platform {

class AdsVideoOverlay : public AdsVideoPresenter {
public:
    // Above everything the game draws, its system popups included (the game's loading popup waits
    // beneath a video, and must not cover or block the skip button).
    static constexpr int kZOrder = std::numeric_limits<int>::max();
    static constexpr const char* kFontFile = "fonts/SeoulNamsanB.ttf";

    AdsVideoOverlay();
    ~AdsVideoOverlay() override;

    // Nothing is shown while no scene runs; the simulation goes on unseen.
    void showVideo(const std::string& network, const std::string& placement, float seconds,
                   std::function<void()> onSkip) override;
    void setRemaining(float seconds) override;
    void hideVideo() override;

    bool isShown() const { return static_cast<bool>(layer_); }
    // The skip button in design coordinates of the scene; empty while nothing is shown.
    eng::Rect getSkipButtonRect() const;
    // The countdown's text, such as "Reward in 5".
    std::string getCountdownText() const { return countdownText_; }

private:
    eng::RefPtr<eng::LayerColor> layer_;
    eng::LayerColor* skipButton_ = nullptr;
    eng::Label* countdown_ = nullptr;
    std::string countdownText_;
    std::function<void()> onSkip_;
};

}  // namespace platform
