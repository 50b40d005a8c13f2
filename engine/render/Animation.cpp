/*
 * Builds a frame list for an animation. Both filling factories start from the empty autoreleased
 * one and add frames one at a time through addSpriteFrame, so a null frame or an unknown name is
 * dropped.
 */
#include "engine/render/Animation.h"

#include "engine/render/SpriteFrameCache.h"

namespace eng {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames)
        animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerFrame);
    return animation;
}

Animation* Animation::createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerFrame) {
    Animation* animation = create();
    // A missing name takes no time slot: four names with one missing, at 0.1 s each, last 0.3 s.
    for (const std::string& name : names)
        animation->addSpriteFrameWithName(name);
    animation->setDelayPerUnit(delayPerFrame);
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

}  // namespace eng
