// The frame-animation action: order and timing of the frames, clones, restoring the first frame.
#include <vector>

#include "RenderTestScene.h"
#include "engine/actions/CompositeActions.h"
#include "engine/render/Animate.h"
#include "engine/render/Sprite.h"

namespace {

// Steps sprite animations through fixed time slices and checks which frame is shown after a step.
// SetUp cuts one texture into three walk frames, registered by name in the shared cache, and a
// fourth, rest_, that sprites start with. The tests wrap an Animation in an Animate action, run it
// on a node in scene_ and call frame() to move time on.
class AnimateTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng::Texture* atlas = rendertest::solidTexture(64, 16, {255, 255, 255, 255});
        auto* cache = eng::SpriteFrameCache::getInstance();
        for (int i = 0; i < 3; ++i) {
            frames_.push_back(eng::SpriteFrame::create(atlas, eng::Rect(16.0f * i, 0, 16, 16)));
            cache->addSpriteFrame(frames_.back(), "walk_" + std::to_string(i) + ".png");
        }
        // Not registered in the cache, so the fixture holds it through a RefPtr.
        rest_ = eng::SpriteFrame::create(atlas, eng::Rect(48, 0, 16, 16));
    }
    std::vector<eng::SpriteFrame*> frames_;
    eng::RefPtr<eng::SpriteFrame> rest_;
};

TEST_F(AnimateTest, ShowsTheFramesInOrderOverDelayTimesCount) {
    eng::Animation* animation = eng::Animation::createWithSpriteFrameNames(
        {"walk_0.png", "missing_frame.png", "walk_1.png", "walk_2.png"}, 0.1f);
    ASSERT_EQ(animation->getFrames().size(), 3u) << "the missing name is skipped";
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);

    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(rest_.get());
    scene_->addChild(sprite);
    // Held as a template and not run itself; both runs below use clones, the second taken after
    // eight frames have passed.
    eng::RefPtr<eng::Animate> animate(eng::Animate::create(animation));
    sprite->runAction(animate->clone());
    std::vector<eng::SpriteFrame*> shown;
    for (int i = 0; i < 8; ++i) {
        frame(0.05f);
        shown.push_back(sprite->getSpriteFrame());
    }
    // The index is elapsed time over 0.1: 0.05 gives 0, 0.10 and 0.15 give 1, 0.20 gives 2. From
    // 0.30 on the action is over and the last frame stays.
    const std::vector<eng::SpriteFrame*> expected{frames_[0], frames_[1], frames_[1], frames_[2],
                                                  frames_[2], frames_[2], frames_[2], frames_[2]};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // A clone runs again from the start, here forever and restoring nothing.
    sprite->runAction(eng::RepeatForever::create(animate->clone()));
    std::vector<eng::SpriteFrame*> looped;
    for (int i = 0; i < 4; ++i) {
        frame(0.1f);
        looped.push_back(sprite->getSpriteFrame());
    }
    EXPECT_EQ(looped[0], frames_[1]);
    EXPECT_EQ(looped[2], frames_[0]) << "the fourth frame-time starts the next round";
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAskedAndIgnoresNonSprites) {
    eng::RefPtr<eng::Animation> animation(eng::Animation::create({frames_[0], frames_[1]}, 0.1f));
    animation->setRestoreOriginalFrame(true);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(rest_.get());
    scene_->addChild(sprite);
    sprite->runAction(eng::Animate::create(animation.get()));
    frame(0.15f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames_[1]);
    // 0.15 + 0.1 passes the total of 0.2, so the action ends in this step and puts rest_ back.
    frame(0.1f);
    EXPECT_EQ(sprite->getSpriteFrame(), rest_.get());

    eng::Node* plain = eng::Node::create();
    scene_->addChild(plain);
    plain->runAction(eng::Animate::create(animation.get()));
    // Runs past the end, so both the frame changes and the final restore meet a node that has no
    // picture.
    frame(0.3f);
    EXPECT_EQ(eng::Animate::create(nullptr), nullptr);

    // An empty animation finishes at once without touching the sprite.
    sprite->runAction(eng::Animate::create(eng::Animation::create()));
    frame(0.01f);
    EXPECT_EQ(sprite->getSpriteFrame(), rest_.get());
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

}  // namespace
