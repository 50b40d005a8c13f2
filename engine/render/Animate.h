// The frame-animation action: shows an animation's frames on its target sprite in order, each for the
// animation's delay, over delay × frame count.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Animation.h"

namespace eng {

class Sprite;

class Animate : public ActionInterval {
public:
    // Null when animation is null. The animation is shared by clones (it is not changed by running).
    static Animate* create(Animation* animation);
    Animate* clone() const override { return create(animation_.get()); }
    Animation* getAnimation() const { return animation_.get(); }

    // A target that is not a sprite is left alone.
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    explicit Animate(Animation* animation);

    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> originalFrame_;
    int shownIndex_ = -1;
};

}  // namespace eng
