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
    // A plain function and its context: what a node's own update is scheduled with, cheaper to call per
    // frame than a Callback.
    using UpdateFunction = void (*)(void* context, float dt);
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;
    // How fast a timer's target's time runs against the scheduler's, asked each frame.
    using TimeScale = float (*)(const void* target);

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One update per target: scheduling again replaces the callback and priority. An empty callback (or
    // null function) is refused with a log line, here and by schedule().
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void scheduleUpdate(const void* target, int priority, bool paused, UpdateFunction function,
                        void* context);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // A timer runs every interval seconds (every frame when 0) after an initial delay; repeat counts the
    // runs after the first. Scheduling the same key again on the same target replaces the timer. With a
    // time scale its delay and intervals count the target's time (the frame's times the scale).
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key, TimeScale timeScale = nullptr);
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
    // Held by value so that a frame walks one array of 32-byte entries. An entry made from a Callback owns
    // it through context, on the heap, where it stays put while it runs.
    struct UpdateEntry {
        UpdateFunction function = nullptr;
        void* context = nullptr;
        unsigned long sequence = 0;
        int priority = 0;
        bool paused = false;
        bool dead = false;

        UpdateEntry(UpdateFunction function, void* context, int priority, bool paused);
        explicit UpdateEntry(Callback callback, int priority, bool paused);
        UpdateEntry(UpdateEntry&& other) noexcept;
        UpdateEntry& operator=(UpdateEntry&& other) noexcept;
        ~UpdateEntry();
        // Hands the owned callback (if any) to the caller, who frees it when that is safe.
        std::unique_ptr<Callback> takeCallback();
    };
    // Where a target's update entry is: updates are sorted by (priority, sequence), pending ones by sequence.
    struct UpdateKey {
        int priority;
        unsigned long sequence;
    };
    struct Timer;

    void addUpdate(const void* target, UpdateEntry entry);
    UpdateEntry* findUpdate(const void* target);
    void addPendingEntries();
    void removeDeadEntries();
    void compactIfMostlyDead();
    // Runs a due timer once and retires it when its runs are used up.
    void runTimer(Timer& timer, float dt);

    std::vector<UpdateEntry> updates_;
    std::vector<UpdateEntry> pendingUpdates_;
    std::unordered_map<const void*, UpdateKey> updateByTarget_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::unordered_set<const void*> pausedTargets_;
    unsigned long nextSequence_ = 0;
    bool updating_ = false;
    bool hasDeadEntries_ = false;
    std::size_t deadCount_ = 0;
};

}  // namespace eng
