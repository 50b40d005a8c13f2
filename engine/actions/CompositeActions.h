// Actions built from other actions: in sequence, side by side, repeated, and eased.
#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs its actions one after another; time a step leaves over goes on to the next action. Null actions
// are left out (logged).
class Sequence : public Action {
public:
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return createWithVector({static_cast<Action*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<Action*>& actions);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionStep step(float dt) override;
    float getDuration() const override;
    ActionInterval* getRunningInterval() override;

private:
    std::vector<RefPtr<Action>> actions_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; it ends when the longest one does. Null actions are left out (logged).
class Spawn : public Action {
public:
    template <typename... Actions>
    static Spawn* create(Actions*... actions) {
        return createWithVector({static_cast<Action*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<Action*>& actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionStep step(float dt) override;
    float getDuration() const override;

private:
    std::vector<RefPtr<Action>> actions_;
    std::vector<bool> done_;
    float elapsed_ = 0;
};

// Runs an action `times` times in a row (restarting it each time), or forever. Made without an action,
// it is null (logged), as are the forever and ease wrappers below.
class Repeat : public Action {
public:
    static Repeat* create(Action* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionStep step(float dt) override;
    float getDuration() const override { return inner_->getDuration() * static_cast<float>(times_); }
    ActionInterval* getRunningInterval() override { return target_ ? inner_->getRunningInterval() : nullptr; }
    unsigned getRunsCompleted() const { return completed_; }

protected:
    Repeat(Action* action, unsigned times)
        : inner_(action), times_(times), innerIsInstant_(action->getDuration() <= 0) {}
    bool forever() const { return times_ == 0; }

    RefPtr<Action> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    // Durations never change after creation; checked once rather than on every step.
    bool innerIsInstant_;
};

class RepeatForever : public Repeat {
public:
    static RepeatForever* create(Action* action);
    RepeatForever* clone() const override;
    float getDuration() const override { return 0; }

private:
    explicit RepeatForever(Action* action) : Repeat(action, 0) {}
};

// Reshapes the progress of an interval action.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    explicit ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {}
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> inner_;
};

// Starts slowly: progress t^rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;

protected:
    float ease(float t) const override;

private:
    EaseIn(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

// Ends slowly: progress t^(1/rate).
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;

protected:
    float ease(float t) const override;

private:
    EaseOut(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

}  // namespace eng
