// One finger (or the mouse) on the screen, in design coordinates (origin bottom-left, y up).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch : public Ref {
public:
    Touch() = default;
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Set by the dispatcher as the touch moves.
    void begin(int id, Vec2 location) {
        id_ = id;
        start_ = previous_ = location_ = location;
    }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

}  // namespace eng
