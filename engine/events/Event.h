// What a listener's callback is told besides the touch or key: the node it is tied to.
#pragma once

namespace eng {

class Node;

class Event {
public:
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    // Stops the event from reaching further listeners.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Node* currentTarget_ = nullptr;
    bool stopped_ = false;
};

}  // namespace eng
