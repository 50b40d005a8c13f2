/*
 * Changes a node's position, scale, rotation, opacity or color over time. startWithTarget() reads
 * the node's present value, and update() works out the value for progress t from that start rather
 * than from the last frame, so errors do not add up, but changes made to the same property
 * meanwhile are overwritten. Classes that extend another action call its start first, then derive
 * their delta or end from the value it read. Each restart does this afresh.
 */
#include "engine/actions/PropertyActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

std::uint8_t lerpByte(int a, int b, float t) {
    const float exact = lerp(static_cast<float>(a), static_cast<float>(b), t);
    // Written so that NaN comes out as 0.
    const float value = exact > 0 ? std::min(exact, 255.0f) : 0.0f;
    // Rounds half away from zero as lround does, without the library call: value is not negative here, and
    // value - whole is exact.
    const int whole = static_cast<int>(value);
    // For 0 to 255 at t 0.5, the exact 127.5 gives whole 127 and a remainder of 0.5, so the result
    // is 128.
    return static_cast<std::uint8_t>(whole + static_cast<int>(value - static_cast<float>(whole) >= 0.5f));
}

}  // namespace

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base call, which sets start_. Restarted at its end point, the move has a
    // delta of zero and stays put.
    delta_ = end_ - start_;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    // Counts below 1 become 1; with 0 the phase would stay 0 and the node would never leave the
    // straight line.
    return autoreleased(new JumpBy(duration, delta, height, std::max(1, jumps)));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    const float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // A parabola that is 0 at both ends of a jump and height_ at phase 0.5. With two jumps, t 0.25
    // is the top of the first, and t 1 wraps to phase 0, so the node lands exactly on the delta.
    const float hop = height_ * 4 * phase * (1 - phase);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + hop));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, std::max(1, jumps)));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleBy(duration, scaleX, scaleY));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Relative to the scale at this start, so repeats compound: a factor of 1.5 takes 2 to 3, then
    // 3 to 4.5.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    // Takes the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
    // node turns on to 370 rather than back through 340 degrees.
    float diff = std::fmod(end_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    delta_ = diff;
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    target_->setOpacity(lerpByte(start_, end_, t));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration, 255));
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration, 0));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return autoreleased(new TintTo(duration, color));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    target_->setColor(
        {lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)});
}

TintBy* TintBy::create(float duration, short dr, short dg, short db) {
    return autoreleased(new TintBy(duration, dr, dg, db));
}

void TintBy::startWithTarget(Node* target) {
    TintTo::startWithTarget(target);
    // The sum is an int, so it cannot wrap before the clamp: 200 + 100 gives 255, and 50 - 80
    // gives 0.
    auto add = [](std::uint8_t c, short d) { return static_cast<std::uint8_t>(std::clamp(c + d, 0, 255)); };
    end_ = {add(start_.r, dr_), add(start_.g, dg_), add(start_.b, db_)};
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

}  // namespace eng
