#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace eng {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

ActionStep ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f);
    if (elapsed_ < duration_) return {false, 0};
    return {true, elapsed_ - duration_};
}

}  // namespace eng
