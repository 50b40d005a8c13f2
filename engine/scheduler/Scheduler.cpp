/*
 * Calls per-frame functions in priority order and then runs keyed timers, for targets known only
 * by their address. While a pass runs, new updates collect in a pending list and are merged into
 * the sorted list afterwards; outside a pass the merge follows at once. Unscheduling only sets a
 * dead flag, which the pass checks before calling, and a later sweep takes the marked entries out.
 * A callback can therefore unschedule or replace its own entry without destroying the function it
 * is running in.
 */
#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"

namespace eng {

namespace {

// Affects speed only: a prefetch is a hint that does not fault, so a context whose object is
// already gone does no harm here.
constexpr std::size_t kPrefetchDistance = 8;

// Adapts an owned Callback to the plain function form. Its address also marks ownership: an entry
// whose function is this one owns its context.
void callCallback(void* callback, float dt) {
    (*static_cast<Scheduler::Callback*>(callback))(dt);
}

// Lower priority wins and the sequence breaks ties: priority 0 with sequence 9 runs before
// priority 1 with sequence 2. Sequences are unique, so no two updates compare equal.
bool runsBefore(int priority, unsigned long sequence, int otherPriority, unsigned long otherSequence) {
    return priority < otherPriority || (priority == otherPriority && sequence < otherSequence);
}

}  // namespace

// Held through shared_ptr, so a running timer stays alive and in place when its callback makes the
// timer list grow. The elapsed field counts the target's scaled time, first towards the delay and
// then towards the next interval.
struct Scheduler::Timer {
    const void* target;
    std::string key;
    Callback callback;
    float interval;
    unsigned repeat;
    float delay;
    bool paused;
    TimeScale timeScale;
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
    // The standard leaves a moved-from map in an unspecified state. Clearing makes sure that a
    // destructor calling back in finds no entry, and the locals holding the callbacks go before
    // the members do.
    updates_.clear();
    pendingUpdates_.clear();
    updateByTarget_.clear();
    timers_.clear();
    pausedTargets_.clear();
}

Scheduler::UpdateEntry::UpdateEntry(UpdateFunction function, void* context, int priority, bool paused)
    : function(function), context(context), priority(priority), paused(paused) {}

Scheduler::UpdateEntry::UpdateEntry(Callback callback, int priority, bool paused)
    : UpdateEntry(&callCallback, new Callback(std::move(callback)), priority, paused) {}

// Leaves the source with a null function and context, so its destructor frees nothing and the
// callback keeps a single owner.
Scheduler::UpdateEntry::UpdateEntry(UpdateEntry&& other) noexcept
    : function(std::exchange(other.function, nullptr)),
      context(std::exchange(other.context, nullptr)),
      sequence(other.sequence),
      priority(other.priority),
      paused(other.paused),
      dead(other.dead) {}

Scheduler::UpdateEntry& Scheduler::UpdateEntry::operator=(UpdateEntry&& other) noexcept {
    // Swapped, so that what this entry owned goes with the other one.
    std::swap(function, other.function);
    std::swap(context, other.context);
    sequence = other.sequence;
    priority = other.priority;
    paused = other.paused;
    dead = other.dead;
    return *this;
}

Scheduler::UpdateEntry::~UpdateEntry() {
    takeCallback();
}

// The context is deleted only for entries made from a Callback; a plain function's context belongs
// to the caller and gives null here. Clearing the function makes a second call, such as the
// destructor's, return null too.
std::unique_ptr<Scheduler::Callback> Scheduler::UpdateEntry::takeCallback() {
    if (function != &callCallback) return nullptr;
    function = nullptr;
    return std::unique_ptr<Callback>(static_cast<Callback*>(std::exchange(context, nullptr)));
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
    if (!callback) {
        logError("Scheduler::scheduleUpdate: the callback is empty; pass the function to call every frame");
        return;
    }
    addUpdate(target, UpdateEntry(std::move(callback), priority, paused));
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, UpdateFunction function,
                               void* context) {
    if (!function) {
        logError("Scheduler::scheduleUpdate: the function is null; pass the function to call every frame");
        return;
    }
    addUpdate(target, UpdateEntry(function, context, priority, paused));
}

// Replacing an update gives it a new sequence, so the target moves behind the others of its
// priority. During a pass the old entry no longer runs and the new one waits for the next pass.
void Scheduler::addUpdate(const void* target, UpdateEntry entry) {
    unscheduleUpdate(target);
    entry.sequence = nextSequence_++;
    // A target paused before it had an update starts out paused, until resumeTarget().
    entry.paused = entry.paused || isTargetPaused(target);
    updateByTarget_[target] = UpdateKey{entry.priority, entry.sequence};
    pendingUpdates_.push_back(std::move(entry));
    if (!updating_) addPendingEntries();
}

// Finds the live entry by two binary searches, which rely on the pending list being in sequence
// order and the placed one in runsBefore() order. The pointer holds only until either list
// changes.
Scheduler::UpdateEntry* Scheduler::findUpdate(const void* target) {
    auto it = updateByTarget_.find(target);
    if (it == updateByTarget_.end()) return nullptr;
    const UpdateKey key = it->second;
    auto pending = std::lower_bound(pendingUpdates_.begin(), pendingUpdates_.end(), key.sequence,
                                    [](const UpdateEntry& e, unsigned long s) { return e.sequence < s; });
    // lower_bound gives the first entry not before the key, which may be another target's, hence
    // the check for an equal sequence.
    if (pending != pendingUpdates_.end() && pending->sequence == key.sequence) return &*pending;
    auto placed =
        std::lower_bound(updates_.begin(), updates_.end(), key, [](const UpdateEntry& e, UpdateKey k) {
            return runsBefore(e.priority, e.sequence, k.priority, k.sequence);
        });
    if (placed != updates_.end() && placed->sequence == key.sequence) return &*placed;
    return nullptr;
}

void Scheduler::addPendingEntries() {
    if (pendingUpdates_.empty()) return;
    // A dropped callback is freed once the lists are whole again (see removeDeadEntries).
    std::vector<std::unique_ptr<Callback>> dead;
    const std::size_t placed = updates_.size();
    for (UpdateEntry& entry : pendingUpdates_) {
        if (!entry.dead)
            updates_.push_back(std::move(entry));
        else
            dead.push_back(entry.takeCallback());
    }
    pendingUpdates_.clear();
    const auto order = [](const UpdateEntry& a, const UpdateEntry& b) {
        return runsBefore(a.priority, a.sequence, b.priority, b.sequence);
    };
    const auto middle = updates_.begin() + static_cast<std::ptrdiff_t>(placed);
    // Only the new tail is sorted and then merged into the part already in order, which is cheaper
    // than sorting the whole list when few entries arrive.
    std::sort(middle, updates_.end(), order);
    std::inplace_merge(updates_.begin(), middle, updates_.end(), order);
}

void Scheduler::unscheduleUpdate(const void* target) {
    UpdateEntry* entry = findUpdate(target);
    if (!entry) return;
    // The callback is kept until a sweep, since it may be the very function that is calling this.
    entry->dead = true;
    updateByTarget_.erase(target);
    ++deadCount_;
    hasDeadEntries_ = true;
    compactIfMostlyDead();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return updateByTarget_.count(target) != 0;
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key, TimeScale timeScale) {
    if (!callback) {
        logError("Scheduler::schedule: the callback for \"%s\" is empty; pass the function the timer calls",
                 key.c_str());
        return;
    }
    // Has to come before the new timer is added, or it would mark that one as well.
    unschedule(key, target);
    // Negative intervals and delays become 0, so an interval of -1 means a run every frame.
    auto timer =
        std::make_shared<Timer>(Timer{target, key, std::move(callback), std::max(0.0f, interval), repeat,
                                      std::max(0.0f, delay), paused || isTargetPaused(target), timeScale});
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
    // Targets are bare addresses: a pause left behind would also hold a later object created at
    // the same address.
    pausedTargets_.erase(target);
    compactIfMostlyDead();
}

// Does not keep deadCount_ up to date, so the sweep depends on hasDeadEntries_ alone. During a
// pass the sweep is left to the end of update().
void Scheduler::unscheduleAll() {
    for (auto& entry : updates_)
        entry.dead = true;
    for (auto& entry : pendingUpdates_)
        entry.dead = true;
    for (auto& timer : timers_)
        timer->dead = true;
    updateByTarget_.clear();
    pausedTargets_.clear();
    hasDeadEntries_ = true;
    if (!updating_) removeDeadEntries();
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    if (UpdateEntry* entry = findUpdate(target)) entry->paused = true;
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = true;
    }
}

// Also lifts a pause that was passed in when scheduling, not only one set by pauseTarget().
void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    if (UpdateEntry* entry = findUpdate(target)) entry->paused = false;
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::update(float dt) {
    // From here on addUpdate() leaves new entries pending and sweeps are put off, so updates_ is
    // neither resized nor reordered under the loop.
    updating_ = true;
    // Index loops: the vectors only grow through the pending lists, so entries keep their places.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        // The entries stream in by themselves; the objects they update are scattered over the heap, so ask
        // for them some entries ahead.
        if (i + kPrefetchDistance < updates_.size())
            __builtin_prefetch(updates_[i + kPrefetchDistance].context);
        const UpdateEntry& entry = updates_[i];
        // The flags are read right before the call, so an update that unschedules or pauses a
        // later target takes effect in this same pass.
        if (!entry.dead && !entry.paused) entry.function(entry.context, dt);
    }
    // Taken before the loop, so timers appended by a timer's callback wait for the next pass.
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        // The copy keeps the timer alive during its callback, and the vector may reallocate
        // meanwhile.
        std::shared_ptr<Timer> timer = timers_[i];
        if (timer->dead || timer->paused) continue;
        const float timerDt = timer->timeScale ? dt * timer->timeScale(timer->target) : dt;
        timer->elapsed += timerDt;
        if (!timer->delayDone) {
            if (timer->elapsed < timer->delay) continue;
            // The surplus counts towards the first interval: a delay of 0.5 reached at 0.75 leaves
            // 0.25. The run after the delay is the first one counted against repeat, and further
            // intervals are looked at from the next frame.
            timer->elapsed -= timer->delay;
            timer->delayDone = true;
            runTimer(*timer, timer->delay);
            continue;
        }
        if (timer->interval <= 0) {
            // An interval of 0 needs this branch: the loop below would subtract nothing and not
            // end by itself.
            timer->elapsed = 0;
            runTimer(*timer, timerDt);
            continue;
        }
        // A long frame catches up on every interval it covered.
        while (!timer->dead && !timer->paused && timer->elapsed >= timer->interval) {
            // With an interval of 0.5 and 1.25 elapsed, the callback runs twice with 0.5 and 0.25
            // stays for later. If the callback pauses its timer, the remaining time is kept and
            // caught up after resuming.
            timer->elapsed -= timer->interval;
            runTimer(*timer, timer->interval);
        }
    }
    updating_ = false;
    // Sweeping first takes dead entries out of both lists, so the merge that follows has fewer to
    // move.
    removeDeadEntries();
    addPendingEntries();
}

void Scheduler::runTimer(Timer& timer, float dt) {
    timer.callback(dt);
    ++timer.timesRun;
    // The count includes the first run, so a repeat of 2 retires the timer after its third. A
    // timer that its callback unscheduled is already dead and must not be counted twice.
    if (timer.repeat != kRepeatForever && timer.timesRun > timer.repeat && !timer.dead) {
        timer.dead = true;
        ++deadCount_;
        hasDeadEntries_ = true;
    }
}

// Sweeps once more than 64 entries are dead and they outnumber the live ones: of 200 entries, the
// 101st removal triggers it.
void Scheduler::compactIfMostlyDead() {
    // Removal only marks entries; sweeping on every removal would make clearing many nodes quadratic.
    if (!updating_ && deadCount_ > 64 && deadCount_ > updates_.size() + timers_.size() - deadCount_)
        removeDeadEntries();
}

void Scheduler::removeDeadEntries() {
    if (!hasDeadEntries_) return;
    // Reset before anything is freed, because destructors run by the freeing may mark new entries,
    // and those must still count for the next sweep.
    deadCount_ = 0;
    hasDeadEntries_ = false;
    // Dead entries are freed only after the lists are consistent again: a callback's captures can hold the
    // last reference to a node whose destructor unschedules itself here.
    std::vector<std::unique_ptr<Callback>> deadUpdates;
    std::vector<std::shared_ptr<Timer>> deadTimers;
    auto collectUpdates = [&deadUpdates](std::vector<UpdateEntry>& list) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].dead) {
                deadUpdates.push_back(list[i].takeCallback());
            } else {
                // Moving survivors forward keeps their order, which the binary searches in
                // findUpdate() need. The slot written to has already given up its callback, so the
                // swap in the assignment carries nothing to free into the erased tail.
                if (kept != i) list[kept] = std::move(list[i]);
                ++kept;
            }
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    };
    collectUpdates(updates_);
    collectUpdates(pendingUpdates_);
    std::erase_if(timers_, [&deadTimers](const auto& timer) {
        if (!timer->dead) return false;
        // This second reference keeps the callback from being destroyed while timers_ is still
        // being rearranged.
        deadTimers.push_back(timer);
        return true;
    });
}

}  // namespace eng
