// Base of all actions: a timed change applied to a target node, run by the ActionManager.
#pragma once

#include "engine/base/Ref.h"

namespace eng {

class ActionInterval;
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
    // The interval action that this running action's next steps only pass on to, as long as that one does
    // not finish (the running leaf of a sequence or repeat); null when a step does more, as a spawn's does.
    // Lets the action manager step the leaf alone through the frames in between: a running action is stepped,
    // started and stopped by its manager only.
    virtual ActionInterval* getRunningInterval() { return nullptr; }

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

private:
    // First, in the space the reference count leaves, so that an interval action's per-frame fields follow
    // the header closely.
    int tag_ = kInvalidTag;

protected:
    Action() = default;
    Node* target_ = nullptr;
};

}  // namespace eng
