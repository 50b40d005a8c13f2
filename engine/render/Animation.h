// A frame animation's data: sprite frames shown in order, each for the same delay.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame);
    // Frames by name from the sprite-frame cache; missing names are logged and skipped.
    static Animation* createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerFrame);

    void addSpriteFrame(SpriteFrame* frame);
    // False (logged) when the cache has no frame of that name.
    bool addSpriteFrameWithName(const std::string& name);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }

    void setDelayPerUnit(float delay) { delay_ = delay > 0 ? delay : 0; }
    float getDelayPerUnit() const { return delay_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }
    // Whether the sprite gets its frame from before the animation back when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    Animation() = default;

    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
