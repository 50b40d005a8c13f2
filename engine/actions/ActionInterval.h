// An action spread over a duration: step() turns elapsed time into progress t in [0, 1] for update(t).
#pragma once

#include <algorithm>

#include "engine/actions/Action.h"

namespace eng {

class ActionInterval : public Action {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    // Final, so that stepping the running leaf alone (see getRunningInterval) is the same as stepping it.
    ActionStep step(float dt) final;
    ActionInterval* getRunningInterval() override { return this; }
    // Steps by dt when that does not finish the action, as step() would; otherwise leaves it untouched and
    // answers false.
    bool stepIfNotEnding(float dt) {
        const float elapsed = elapsed_ + dt;
        if (!(elapsed < duration_)) return false;
        elapsed_ = elapsed;
        update(progress());
        return true;
    }
    float getDuration() const override { return duration_; }
    float getElapsed() const { return elapsed_; }
    // Applies the state at progress t (0 start, 1 end).
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float duration) : duration_(duration > 0 ? duration : 0) {}

private:
    float progress() const { return duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f; }

    float duration_;
    float elapsed_ = 0;
};

}  // namespace eng
