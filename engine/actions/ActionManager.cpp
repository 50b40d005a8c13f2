#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/actions/Action.h"

namespace eng {

struct ActionManager::Entry {
    RefPtr<Action> action;
    bool removed = false;
    // The pass this entry was added in (0 outside a pass): such an entry first runs in the next pass.
    std::uint64_t addedInPass = 0;
};

struct ActionManager::TargetActions {
    Node* target;
    bool paused = false;
    std::vector<Entry> actions;
    bool hasRemoved = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
    // Releasing an action can free a node whose destructor calls back in: keep the members whole (and
    // empty) while the actions go.
    auto targets = std::move(targets_);
    targets_.clear();
    byTarget_.clear();
    dirtyTargets_.clear();
}

ActionManager::TargetActions* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetActions* entry = find(target);
    if (!entry) {
        targets_.push_back(std::make_unique<TargetActions>(TargetActions{target, paused, {}}));
        entry = targets_.back().get();
        byTarget_[target] = entry;
    }
    // The caller knows whether the target runs now; an entry left from a finished run (or from an
    // earlier node at the same address) may still carry an old state.
    entry->paused = paused;
    entry->actions.push_back(Entry{RefPtr<Action>(action), false, updating_ ? pass_ : 0});
    action->startWithTarget(target);
}

void ActionManager::stopEntry(TargetActions& owner, Entry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    if (!owner.hasRemoved) {
        owner.hasRemoved = true;
        dirtyTargets_.push_back(&owner);
    }
    // Keep the action alive through its own stop().
    RefPtr<Action> keep = entry.action;
    keep->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    if (TargetActions* entry = find(action->getTarget())) {
        for (Entry& e : entry->actions) {
            if (e.action.get() == action) {
                stopEntry(*entry, e);
                break;
            }
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions) {
            if (!e.removed && e.action->getTag() == tag) {
                stopEntry(*entry, e);
                break;
            }
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions) {
            if (e.action->getTag() == tag) stopEntry(*entry, e);
        }
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions)
            stopEntry(*entry, e);
    }
    compactIfMostlyStopped();
}

void ActionManager::removeAllActions() {
    for (auto& entry : targets_) {
        for (Entry& e : entry->actions)
            stopEntry(*entry, e);
    }
    compactIfMostlyStopped();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (TargetActions* entry = find(target)) {
        for (const Entry& e : entry->actions) {
            if (!e.removed && e.action->getTag() == tag) return e.action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetActions* entry = find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                                  [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* entry = find(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    ++pass_;
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        TargetActions* entry = targets_[t].get();
        if (entry->paused) continue;
        // Index loop: steps may append actions to this very target. Entries are only marked during the
        // pass, never erased, so each action stays alive through its own step.
        for (std::size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->actions[i].removed || entry->actions[i].addedInPass == pass_) continue;
            Action* action = entry->actions[i].action.get();
            if (action->step(dt).done) stopEntry(*entry, entry->actions[i]);
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compactIfMostlyStopped() {
    // Stopping only marks entries; compacting on every stop would make clearing many nodes quadratic.
    if (!updating_ && dirtyTargets_.size() > 64 && dirtyTargets_.size() * 2 > targets_.size()) compact();
}

void ActionManager::compact() {
    if (dirtyTargets_.empty()) return;
    // Stopped actions and emptied targets are freed only once the lists are consistent again: an action can
    // hold the last reference to a node whose destructor calls back in here.
    std::vector<RefPtr<Action>> stopped;
    std::vector<TargetActions*> dirty;
    dirty.swap(dirtyTargets_);
    bool emptied = false;
    for (TargetActions* entry : dirty) {
        std::erase_if(entry->actions, [&stopped](const Entry& e) {
            if (!e.removed) return false;
            stopped.push_back(e.action);
            return true;
        });
        entry->hasRemoved = false;
        if (entry->actions.empty()) {
            byTarget_.erase(entry->target);
            emptied = true;
        }
    }
    // An emptied target holds no actions any more, so dropping it frees nothing that calls back.
    if (emptied) {
        std::erase_if(targets_,
                      [](const std::unique_ptr<TargetActions>& entry) { return entry->actions.empty(); });
    }
}

}  // namespace eng
