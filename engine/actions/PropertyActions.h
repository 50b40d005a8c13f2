// Interval actions that move, jump, scale, rotate, fade or tint their target between two states.
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"

namespace eng {

// Declares timed actions that change a node's position, scale, rotation, opacity or colour, plus
// one that only waits. Each keeps the parameters it was made with, and clone() builds a fresh
// action from those alone, so a copy takes over nothing recorded during a run. Where a property
// has an absolute and a relative form, one derives from the other: it inherits update(), overrides
// startWithTarget() and keeps its own parameters in extra fields. Work that depends on the target
// therefore belongs in startWithTarget(), not in a constructor.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override { return create(getDuration(), delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
};

// Absolute form of MoveBy that runs on the inherited update(). The offset to a fixed position
// depends on where the target stands, so the constructor can only give the base a zero delta.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // Copies from end_, not delta_: the inherited clone() would return a plain MoveBy and lose the
    // destination.
    MoveTo* clone() const override { return create(getDuration(), end_); }
    void startWithTarget(Node* target) override;

private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, {}), end_(position) {}
    Vec2 end_;
};

// Hops along a line: `jumps` parabolic arcs of the given height while moving by delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override { return create(getDuration(), delta_, height_, jumps_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
};

// Absolute form of JumpBy. Height and jump count mean the same in both, so they stay in the base
// and only the destination is added here.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override { return create(getDuration(), end_, height_, jumps_); }
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    // One factor serves both axes: create(2, 1.5f) is the same as create(2, 1.5f, 1.5f).
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(getDuration(), endX_, endY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the scale the target has when it starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    // Copies the factors, not the end scale. A factor of 2 means an end scale of 3 on a target at
    // 1.5 but 2 on a target at 1, so a copy has to work from its own target.
    ScaleBy* clone() const override { return create(getDuration(), byX_, byY_); }
    void startWithTarget(Node* target) override;

private:
    // The factors are stored twice: ScaleTo's end fields begin with them, while byX_ and byY_ keep
    // them for clone().
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override { return create(getDuration(), delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float delta_;
    float start_ = 0;
};

// Turns the shorter way round to the given angle.
class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override { return create(getDuration(), end_); }
    void startWithTarget(Node* target) override;

private:
    // The turn is unknown until there is a target, so the base gets 0. From 350 degrees to 10, for
    // example, the shorter way is +20 and not -340.
    RotateTo(float duration, float degrees) : RotateBy(duration, 0), end_(degrees) {}
    float end_;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    FadeTo* clone() const override { return create(getDuration(), end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    // Opacities are unsigned bytes, 0 to 255. Subtracting two of them promotes to int, so going
    // from 255 to 0 gives -255 and does not wrap.
    std::uint8_t end_;
    std::uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    // The final opacity is not a parameter of this class, so the duration is all a copy needs.
    // Without this override a clone would be a plain FadeTo.
    FadeIn* clone() const override { return create(getDuration()); }

private:
    using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    // Rebuilt from the duration alone, as in FadeIn, which also keeps the copy's type.
    FadeOut* clone() const override { return create(getDuration()); }

private:
    using FadeTo::FadeTo;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override { return create(getDuration(), end_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), end_(color) {}
    Color3B end_;
    Color3B start_;
};

// Adds signed amounts to each channel of the colour the target has when it starts.
class TintBy : public TintTo {
public:
    static TintBy* create(float duration, short dr, short dg, short db);
    TintBy* clone() const override { return create(getDuration(), dr_, dg_, db_); }
    void startWithTarget(Node* target) override;

private:
    // The empty braces give TintTo the default colour, white, as its end colour. The real one
    // depends on the target's colour at the start.
    TintBy(float duration, short dr, short dg, short db) : TintTo(duration, {}), dr_(dr), dg_(dg), db_(db) {}
    // Changes to a channel run from -255 to 255, which no single byte can hold, hence short.
    short dr_, dg_, db_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override { return create(getDuration()); }
    // Leaves the target untouched; the action is there only for the time its duration takes up.
    void update(float) override {}

private:
    using ActionInterval::ActionInterval;
};

}  // namespace eng
