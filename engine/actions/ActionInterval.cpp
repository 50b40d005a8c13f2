/*
 * Accumulates step time, applies the resulting progress and reports when the duration is reached.
 */
#include "engine/actions/ActionInterval.h"

namespace eng {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

ActionStep ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(progress());
    if (elapsed_ < duration_) return {false, 0};
    // With duration 1, elapsed 0.9 and dt 0.25, 0.15 is left over.
    return {true, elapsed_ - duration_};
}

}  // namespace eng
