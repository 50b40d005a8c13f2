// Shows the desktop ads simulation's full-screen video: a countdown and a skip button over the scene.
#pragma once

#include <functional>
#include <string>

namespace platform {

class AdsVideoPresenter {
public:
    virtual ~AdsVideoPresenter() = default;
    // onSkip is to be called when the player presses the skip button.
    virtual void showVideo(const std::string& network, const std::string& placement, float seconds,
                           std::function<void()> onSkip) = 0;
    virtual void setRemaining(float seconds) = 0;
    virtual void hideVideo() = 0;
};

}  // namespace platform
