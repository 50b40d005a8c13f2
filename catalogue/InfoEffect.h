// A timed effect that a part's hit puts on one enemy (weaken, stun, stop or slow).
#pragma once

#include "engine/base/Ref.h"

class InfoEffect : public eng::Ref {
public:
    InfoEffect() = default;

    // The part kind (6 to 9) that caused the effect.
    int getKind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    // The part's strength when it acted.
    float getValue() const { return value_; }
    void setValue(float value) { value_ = value; }
    // Seconds the effect still lasts; active while above 0.
    float getTime() const { return time_; }
    void setTime(float time) { time_ = time; }

private:
    int kind_ = 0;
    float value_ = 0;
    float time_ = 0;
};
