// An action spread over a duration: step() turns elapsed time into progress t in [0, 1] for update(t).
#pragma once

#include "engine/actions/Action.h"

namespace eng {

class ActionInterval : public Action {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    ActionStep step(float dt) override;
    float getDuration() const override { return duration_; }
    float getElapsed() const { return elapsed_; }
    // Applies the state at progress t (0 start, 1 end).
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float duration) : duration_(duration > 0 ? duration : 0) {}

private:
    float duration_;
    float elapsed_ = 0;
};

}  // namespace eng
