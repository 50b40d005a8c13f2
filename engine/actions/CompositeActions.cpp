/*
 * Combines actions into larger ones by passing start, step and stop on to the children they hold.
 * step() answers with a done flag and the time it did not use, which lets the next child or the
 * next repetition begin within the same frame. A child's step can stop the whole composite, so the
 * step loops test target_ again after it. The eases differ: they keep time as one interval and
 * drive the wrapped action through update() alone.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace eng {

namespace {

// Null steps are left out, each with a log line naming the call and the step's place.
void keepActions(const char* call, const std::vector<Action*>& given, std::vector<RefPtr<Action>>& kept) {
    // Places count from 1 and include the nulls, to match the caller's argument list: with the
    // second of three null, the log says 2 of 3 and two are kept.
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i])
            kept.emplace_back(given[i]);
        else
            logError("%s: action %zu of %zu is null and is left out; check that its create() succeeded", call,
                     i + 1, given.size());
    }
}

// Whether a wrapper has an action to wrap; logs why not.
bool hasInner(const char* call, const Action* inner) {
    if (!inner)
        logError("%s: the action is null; pass the action to wrap (check that its create() succeeded)", call);
    // Callers must test this before constructing: the wrappers' constructors already read the
    // inner action's duration.
    return inner != nullptr;
}

std::vector<Action*> clones(const std::vector<RefPtr<Action>>& actions) {
    std::vector<Action*> result;
    result.reserve(actions.size());
    for (const auto& action : actions)
        result.push_back(action->clone());
    return result;
}

}  // namespace

Sequence* Sequence::createWithVector(const std::vector<Action*>& actions) {
    auto* sequence = new Sequence();
    keepActions("Sequence::create", actions, sequence->actions_);
    return autoreleased(sequence);
}

Sequence* Sequence::clone() const {
    return createWithVector(clones(actions_));
}

// Children are not started here but when their turn comes, so each reads the node as the one
// before it left it.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current child can be running; earlier ones were stopped by step() as they finished.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    Action::stop();
}

ActionStep Sequence::step(float dt) {
    float remaining = dt;
    while (current_ < actions_.size()) {
        Action* action = actions_[current_].get();
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        // With 0.5 to spend and 0.2 left in this child, the next one starts at once and gets 0.3.
        const ActionStep result = action->step(remaining);
        // A step of the child may have stopped this sequence (a callback removing the target's actions).
        if (!target_) return {true, 0};
        if (!result.done) return {false, 0};
        action->stop();
        currentStarted_ = false;
        remaining = result.leftover;
        ++current_;
    }
    // An empty sequence lands here directly and gives the whole dt back.
    return {true, remaining};
}

// A RepeatForever child counts as 0 here, though the sequence never gets past it.
float Sequence::getDuration() const {
    float total = 0;
    for (const auto& action : actions_)
        total += action->getDuration();
    return total;
}

// Asks the child in turn, so nested sequences yield the innermost leaf. Null while no child is
// started, which makes the manager step the whole sequence.
ActionInterval* Sequence::getRunningInterval() {
    return target_ && currentStarted_ && current_ < actions_.size() ? actions_[current_]->getRunningInterval()
                                                                    : nullptr;
}

Spawn* Spawn::createWithVector(const std::vector<Action*>& actions) {
    auto* spawn = new Spawn();
    keepActions("Spawn::create", actions, spawn->actions_);
    return autoreleased(spawn);
}

Spawn* Spawn::clone() const {
    return createWithVector(clones(actions_));
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    // Clears the flags of an earlier run, so a repeated spawn steps all its children again.
    done_.assign(actions_.size(), false);
    for (auto& action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Finished children were stopped in step(). Before the first start done_ is still empty,
        // and the size test then skips every child.
        if (i < done_.size() && !done_[i]) actions_[i]->stop();
    }
    Action::stop();
}

ActionStep Spawn::step(float dt) {
    elapsed_ += dt;
    bool allDone = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (done_[i]) continue;
        if (actions_[i]->step(dt).done) {
            done_[i] = true;
            actions_[i]->stop();
        } else {
            allDone = false;
        }
        if (!target_) return {true, 0};
    }
    if (!allDone) return {false, 0};
    // The leftover comes from the spawn's own clock, not from the children: with children of 1 and
    // 2 seconds and 2.2 elapsed, it is 0.2.
    return {true, std::max(0.0f, elapsed_ - getDuration())};
}

float Spawn::getDuration() const {
    float longest = 0;
    for (const auto& action : actions_)
        longest = std::max(longest, action->getDuration());
    return longest;
}

Repeat* Repeat::create(Action* action, unsigned times) {
    if (!hasInner("Repeat::create", action)) return nullptr;
    // Zero means forever to the constructor, so a count of 0 is raised to 1 here.
    return autoreleased(new Repeat(action, std::max(1u, times)));
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    inner_->stop();
    Action::stop();
}

// With an inner action of 0.5 and two runs, a step of 1.2 completes both and returns 0.2. The last
// run is stopped but not restarted.
ActionStep Repeat::step(float dt) {
    float remaining = dt;
    while (true) {
        const ActionStep result = inner_->step(remaining);
        if (!target_) return {true, 0};
        if (!result.done) return {false, 0};
        ++completed_;
        inner_->stop();
        if (!forever() && completed_ >= times_) return {true, result.leftover};
        inner_->startWithTarget(target_);
        remaining = result.leftover;
        // An action that takes no time runs once per step when repeated forever, so a step always ends.
        if (forever() && innerIsInstant_) return {false, 0};
    }
}

RepeatForever* RepeatForever::create(Action* action) {
    if (!hasInner("RepeatForever::create", action)) return nullptr;
    return autoreleased(new RepeatForever(action));
}

// Needs its own override: Repeat::clone() would pass the count 0 to Repeat::create() and get a
// single run.
RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started so that it reads its start values; its own step() is not used.
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    inner_->update(ease(t));
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!hasInner("EaseIn::create", action)) return nullptr;
    return autoreleased(new EaseIn(action, rate));
}

EaseIn* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}

float EaseIn::ease(float t) const {
    // At rate 2, half the time gives a quarter of the progress.
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!hasInner("EaseOut::create", action)) return nullptr;
    return autoreleased(new EaseOut(action, rate));
}

EaseOut* EaseOut::clone() const {
    return create(inner_->clone(), rate_);
}

float EaseOut::ease(float t) const {
    // At rate 2, a quarter of the time gives half the progress. A rate of zero or less leaves t
    // unchanged, which also avoids dividing by zero.
    return rate_ > 0 ? std::pow(t, 1.0f / rate_) : t;
}

}  // namespace eng
