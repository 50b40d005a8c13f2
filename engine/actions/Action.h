// Base of all actions: a timed change applied to a target node, run by the ActionManager.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

// What one step did: whether the action finished, and how much of the step it did not need.
struct ActionStep {
    bool done = false;
    float leftover = 0;
};

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh, unstarted copy; running a clone is how one action runs many times or on many nodes.
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds.
    virtual ActionStep step(float dt) = 0;
    virtual float getDuration() const { return 0; }

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

}  // namespace eng
