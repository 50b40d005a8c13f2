#include "engine/render/Animate.h"

#include <algorithm>

#include "engine/render/Sprite.h"

namespace eng {

Animate::Animate(Animation* animation) : ActionInterval(animation->getDuration()), animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_.reset(sprite_ ? sprite_->getSpriteFrame() : nullptr);
    shownIndex_ = -1;
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    const int count = static_cast<int>(frames.size());
    // Frame i owns the time span [i, i + 1) × delay; the end shows the last frame. The small bias keeps
    // steps that land on a boundary (6 × 1/60 s against 0.1 s) from rounding back to the previous frame.
    const int index = std::clamp(static_cast<int>(t * static_cast<float>(count) + 1e-4f), 0, count - 1);
    if (index == shownIndex_) return;
    shownIndex_ = index;
    sprite_->setSpriteFrame(frames[static_cast<std::size_t>(index)].get());
}

void Animate::stop() {
    if (sprite_ && animation_->getRestoreOriginalFrame() && originalFrame_)
        sprite_->setSpriteFrame(originalFrame_.get());
    sprite_ = nullptr;
    originalFrame_.reset();
    ActionInterval::stop();
}

}  // namespace eng
