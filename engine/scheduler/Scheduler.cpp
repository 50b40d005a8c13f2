#include "engine/scheduler/Scheduler.h"

#include <algorithm>

namespace eng {

struct Scheduler::UpdateEntry {
    const void* target;
    int priority;
    unsigned long sequence;
    Callback callback;
    bool paused;
    bool dead = false;
};

struct Scheduler::Timer {
    const void* target;
    std::string key;
    Callback callback;
    float interval;
    unsigned repeat;
    float delay;
    bool paused;
    float elapsed = 0;
    unsigned timesRun = 0;
    bool delayDone = false;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() {
    // Callbacks may hold the last reference to a node whose destructor calls back in: keep the members whole
    // (and empty) while the callbacks go.
    auto updates = std::move(updates_);
    auto pending = std::move(pendingUpdates_);
    auto byTarget = std::move(updateByTarget_);
    auto timers = std::move(timers_);
    updates_.clear();
    pendingUpdates_.clear();
    updateByTarget_.clear();
    timers_.clear();
    pausedTargets_.clear();
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
    unscheduleUpdate(target);
    auto entry = std::make_shared<UpdateEntry>(UpdateEntry{
        target, priority, nextSequence_++, std::move(callback), paused || isTargetPaused(target)});
    updateByTarget_[target] = entry;
    pendingUpdates_.push_back(std::move(entry));
    if (!updating_) addPendingEntries();
}

void Scheduler::addPendingEntries() {
    if (pendingUpdates_.empty()) return;
    for (auto& entry : pendingUpdates_) {
        if (entry->dead) continue;
        auto position =
            std::upper_bound(updates_.begin(), updates_.end(), entry, [](const auto& a, const auto& b) {
                return a->priority < b->priority || (a->priority == b->priority && a->sequence < b->sequence);
            });
        updates_.insert(position, std::move(entry));
    }
    pendingUpdates_.clear();
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = updateByTarget_.find(target);
    if (it == updateByTarget_.end()) return;
    it->second->dead = true;
    updateByTarget_.erase(it);
    ++deadCount_;
    hasDeadEntries_ = true;
    compactIfMostlyDead();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return updateByTarget_.count(target) != 0;
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    auto timer =
        std::make_shared<Timer>(Timer{target, key, std::move(callback), std::max(0.0f, interval), repeat,
                                      std::max(0.0f, delay), paused || isTargetPaused(target)});
    // Without a delay the first run comes after one interval.
    timer->delayDone = timer->delay <= 0;
    timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& timer : timers_) {
        if (!timer->dead && timer->target == target && timer->key == key) {
            timer->dead = true;
            ++deadCount_;
            hasDeadEntries_ = true;
        }
    }
    compactIfMostlyDead();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& t) { return !t->dead && t->target == target && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    unscheduleUpdate(target);
    for (auto& timer : timers_) {
        if (timer->target == target && !timer->dead) {
            timer->dead = true;
            ++deadCount_;
            hasDeadEntries_ = true;
        }
    }
    pausedTargets_.erase(target);
    compactIfMostlyDead();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : updates_)
        entry->dead = true;
    for (auto& entry : pendingUpdates_)
        entry->dead = true;
    for (auto& timer : timers_)
        timer->dead = true;
    updateByTarget_.clear();
    pausedTargets_.clear();
    hasDeadEntries_ = true;
    if (!updating_) removeDeadEntries();
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    if (auto it = updateByTarget_.find(target); it != updateByTarget_.end()) it->second->paused = true;
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    if (auto it = updateByTarget_.find(target); it != updateByTarget_.end()) it->second->paused = false;
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Index loops: the vectors only grow through the pending lists, so entries keep their places.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& entry = *updates_[i];
        if (!entry.dead && !entry.paused) entry.callback(dt);
    }
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        std::shared_ptr<Timer> timer = timers_[i];
        if (timer->dead || timer->paused) continue;
        timer->elapsed += dt;
        if (!timer->delayDone) {
            if (timer->elapsed < timer->delay) continue;
            timer->elapsed -= timer->delay;
            timer->delayDone = true;
            runTimer(*timer, timer->delay);
            continue;
        }
        if (timer->interval <= 0) {
            timer->elapsed = 0;
            runTimer(*timer, dt);
            continue;
        }
        // A long frame catches up on every interval it covered.
        while (!timer->dead && !timer->paused && timer->elapsed >= timer->interval) {
            timer->elapsed -= timer->interval;
            runTimer(*timer, timer->interval);
        }
    }
    updating_ = false;
    removeDeadEntries();
    addPendingEntries();
}

void Scheduler::runTimer(Timer& timer, float dt) {
    timer.callback(dt);
    ++timer.timesRun;
    if (timer.repeat != kRepeatForever && timer.timesRun > timer.repeat && !timer.dead) {
        timer.dead = true;
        ++deadCount_;
        hasDeadEntries_ = true;
    }
}

void Scheduler::compactIfMostlyDead() {
    // Removal only marks entries; sweeping on every removal would make clearing many nodes quadratic.
    if (!updating_ && deadCount_ > 64 && deadCount_ > updates_.size() + timers_.size() - deadCount_)
        removeDeadEntries();
}

void Scheduler::removeDeadEntries() {
    if (!hasDeadEntries_) return;
    deadCount_ = 0;
    hasDeadEntries_ = false;
    // Dead entries are freed only after the lists are consistent again: a callback's captures can hold the
    // last reference to a node whose destructor unschedules itself here.
    std::vector<std::shared_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::shared_ptr<Timer>> deadTimers;
    auto collect = [](auto& list, auto& graveyard) {
        std::erase_if(list, [&graveyard](const auto& entry) {
            if (!entry->dead) return false;
            graveyard.push_back(entry);
            return true;
        });
    };
    collect(updates_, deadUpdates);
    collect(pendingUpdates_, deadUpdates);
    collect(timers_, deadTimers);
}

}  // namespace eng
