// Per-frame updates by priority and keyed timers, for any target; targets can be paused and resumed.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One update per target: scheduling again replaces the callback and priority.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // A timer runs every interval seconds (every frame when 0) after an initial delay; repeat counts the
    // runs after the first. Scheduling the same key again on the same target replaces the timer.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs the updates in priority order, then the timers in scheduling order. Anything scheduled during
    // the pass starts with the next one; anything unscheduled during it does not run again.
    void update(float dt);

private:
    struct UpdateEntry;
    struct Timer;

    void addPendingEntries();
    void removeDeadEntries();
    void compactIfMostlyDead();
    // Runs a due timer once and retires it when its runs are used up.
    void runTimer(Timer& timer, float dt);

    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    std::vector<std::shared_ptr<UpdateEntry>> pendingUpdates_;
    std::unordered_map<const void*, std::shared_ptr<UpdateEntry>> updateByTarget_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::unordered_set<const void*> pausedTargets_;
    unsigned long nextSequence_ = 0;
    bool updating_ = false;
    bool hasDeadEntries_ = false;
    std::size_t deadCount_ = 0;
};

}  // namespace eng
