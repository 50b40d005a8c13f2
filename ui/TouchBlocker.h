// The one swallowing touch listener of a layer or popup: added once at the node's scene-graph priority,
// removed on request or when the owner goes. The owner decides in `began` which touches it takes; a
// taken touch reaches nothing beneath.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouchOneByOne.h"

namespace eng {
class Node;
class Touch;
}  // namespace eng

class TouchBlocker {
public:
    using Began = std::function<bool(eng::Touch*)>;
    using Ended = std::function<void(eng::Touch*)>;

    TouchBlocker() = default;
    ~TouchBlocker();
    TouchBlocker(const TouchBlocker&) = delete;
    TouchBlocker& operator=(const TouchBlocker&) = delete;

    // Adds the listener unless it is there already.
    void enable(eng::Node* owner, Began began, Ended ended = nullptr);
    void disable();
    bool isEnabled() const { return listener_.get() != nullptr; }

    // Whether the touch lies in the node's bounding box.
    static bool isInBounds(const eng::Node* node, eng::Touch* touch);

private:
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};
