#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

constexpr std::size_t kPrefetchDistance = 8;

}  // namespace

void ActionManager::TargetActions::add(Entry entry) {
    if (count == 0)
        first = std::move(entry);
    else
        more.push_back(std::move(entry));
    ++count;
}

void ActionManager::TargetActions::removeStopped(std::vector<RefPtr<Action>>& stopped) {
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = at(i);
        if (entry.removed())
            stopped.push_back(std::move(entry.action));
        else
            kept.push_back(std::move(entry));
    }
    count = static_cast<std::uint32_t>(kept.size());
    first = count > 0 ? std::move(kept.front()) : Entry{};
    more.clear();
    if (count > 1)
        more.assign(std::make_move_iterator(kept.begin() + 1), std::make_move_iterator(kept.end()));
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    // Releasing an action can free a node whose destructor calls back in: keep the members whole (and
    // empty) while the actions go.
    auto targets = std::move(targets_);
    targets_.clear();
    byTarget_.clear();
    dirtyTargets_.clear();
    vacantTargets_ = 0;
}

ActionManager::TargetActions* ActionManager::find(const Node* target) {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &targets_[it->second];
}

const ActionManager::TargetActions* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &targets_[it->second];
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logError("ActionManager::addAction: the %s is null; pass an action and the node it runs on",
                 action ? "target" : "action");
        return;
    }
    TargetActions* entry = find(target);
    if (!entry) {
        byTarget_[target] = targets_.size();
        entry = &targets_.emplace_back();
        entry->target = target;
    }
    // The caller knows whether the target runs now; an entry left from a finished run (or from an
    // earlier node at the same address) may still carry an old state.
    entry->paused = paused;
    entry->add(Entry{RefPtr<Action>(action), nullptr, pass_ + 1});
    action->startWithTarget(target);
}

void ActionManager::stopEntry(std::size_t owner, std::size_t index) {
    TargetActions& target = targets_[owner];
    Entry& entry = target.at(index);
    if (entry.removed()) return;
    entry.firstPass = kStopped;
    entry.leaf = nullptr;
    if (!target.hasRemoved) {
        target.hasRemoved = true;
        dirtyTargets_.push_back(owner);
    }
    // Keep the action alive through its own stop(); stop() may change the lists, so no reference into
    // them is used after it.
    RefPtr<Action> keep = entry.action;
    keep->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    if (auto it = byTarget_.find(action->getTarget()); it != byTarget_.end()) {
        const std::size_t owner = it->second;
        for (std::size_t i = 0; i < targets_[owner].count; ++i) {
            if (targets_[owner].at(i).action.get() == action) {
                stopEntry(owner, i);
                break;
            }
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (auto it = byTarget_.find(target); it != byTarget_.end()) {
        const std::size_t owner = it->second;
        for (std::size_t i = 0; i < targets_[owner].count; ++i) {
            const Entry& e = targets_[owner].at(i);
            if (!e.removed() && e.action->getTag() == tag) {
                stopEntry(owner, i);
                break;
            }
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (auto it = byTarget_.find(target); it != byTarget_.end()) {
        const std::size_t owner = it->second;
        for (std::size_t i = 0; i < targets_[owner].count; ++i) {
            if (targets_[owner].at(i).action->getTag() == tag) stopEntry(owner, i);
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (auto it = byTarget_.find(target); it != byTarget_.end()) {
        const std::size_t owner = it->second;
        for (std::size_t i = 0; i < targets_[owner].count; ++i)
            stopEntry(owner, i);
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActions() {
    for (std::size_t owner = 0; owner < targets_.size(); ++owner) {
        for (std::size_t i = 0; i < targets_[owner].count; ++i)
            stopEntry(owner, i);
    }
    compactIfMostlyStopped();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const TargetActions* entry = find(target)) {
        for (std::size_t i = 0; i < entry->count; ++i) {
            const Entry& e = entry->at(i);
            if (!e.removed() && e.action->getTag() == tag) return e.action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetActions* entry = find(target);
    if (!entry) return 0;
    std::size_t running = 0;
    for (std::size_t i = 0; i < entry->count; ++i)
        running += entry->at(i).removed() ? 0 : 1;
    return running;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* entry = find(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    // A step that ran a frame of its own would compact the arrays under this pass.
    if (updating_) return;
    updating_ = true;
    ++pass_;
    // Targets and entries added during the pass first run in the next one, and nothing is erased before the
    // pass ends, so the counts taken here hold; each action stays alive through its own step. Steps may add
    // actions, which can move both arrays: the loops go by index.
    const std::size_t targetCount = targets_.size();
    for (std::size_t t = 0; t < targetCount; ++t) {
        // The targets' array streams in by itself; the leaves and nodes it points to are scattered over the
        // heap, so ask for them some targets ahead.
        if (t + kPrefetchDistance < targetCount) {
            const TargetActions& ahead = targets_[t + kPrefetchDistance];
            __builtin_prefetch(ahead.first.leaf);
            __builtin_prefetch(ahead.target);
        }
        const TargetActions& owner = targets_[t];
        if (owner.paused || owner.count == 0) continue;
        const std::size_t count = owner.count;
        Node* const target = owner.target;
        const float targetDt = dt * target->getTimeScaleInTree();
        stepEntry(t, 0, target, targetDt);
        for (std::size_t i = 1; i < count; ++i)
            stepEntry(t, i, target, targetDt);
    }
    updating_ = false;
    compact();
}

inline void ActionManager::stepEntry(std::size_t owner, std::size_t index, Node* target, float dt) {
    Entry& entry = targets_[owner].at(index);
    if (entry.firstPass > pass_) return;
    // Between the steps that finish one of its parts, a sequence or repeat only passes the time on to its
    // running leaf: step that alone.
    if (ActionInterval* leaf = entry.leaf; leaf && leaf->getTarget() == target && leaf->stepIfNotEnding(dt)) {
        // Its update may have stopped the whole action (which stops the leaf too).
        if (!leaf->getTarget()) stopEntry(owner, index);
        return;
    }
    Action* action = entry.action.get();
    const bool done = action->step(dt).done;
    if (done)
        stopEntry(owner, index);
    else if (Entry& again = targets_[owner].at(index); !again.removed())
        again.leaf = action->getRunningInterval();
}

void ActionManager::compactIfMostlyStopped() {
    // Stopping only marks entries; compacting on every stop would make clearing many nodes quadratic.
    if (!updating_ && dirtyTargets_.size() > 64 && dirtyTargets_.size() * 2 > targets_.size()) compact();
}

void ActionManager::compact() {
    if (dirtyTargets_.empty()) return;
    // Stopped actions are freed only once the lists are consistent again: an action can hold the last
    // reference to a node whose destructor calls back in here.
    std::vector<RefPtr<Action>> stopped;
    std::vector<std::size_t> dirty;
    dirty.swap(dirtyTargets_);
    for (std::size_t index : dirty) {
        TargetActions& entry = targets_[index];
        entry.removeStopped(stopped);
        entry.hasRemoved = false;
        if (entry.count == 0 && entry.target) {
            byTarget_.erase(entry.target);
            entry.target = nullptr;
            ++vacantTargets_;
        }
    }
    // Vacant slots hold no actions any more, so dropping them frees nothing that calls back.
    if (vacantTargets_ > 64 && vacantTargets_ * 2 > targets_.size()) {
        std::erase_if(targets_, [](const TargetActions& entry) { return !entry.target; });
        vacantTargets_ = 0;
        for (std::size_t i = 0; i < targets_.size(); ++i)
            byTarget_[targets_[i].target] = i;
    }
}

}  // namespace eng
