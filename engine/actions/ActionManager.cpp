#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"

namespace eng {

struct ActionManager::Entry {
    RefPtr<Action> action;
    bool removed = false;
    bool fresh = true;
};

struct ActionManager::TargetActions {
    Node* target;
    bool paused = false;
    std::vector<Entry> actions;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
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
    entry->actions.push_back(Entry{RefPtr<Action>(action), false, updating_});
    action->startWithTarget(target);
}

void ActionManager::stopEntry(Entry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    // Keep the action alive through its own stop().
    RefPtr<Action> keep = entry.action;
    keep->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    if (TargetActions* entry = find(action->getTarget())) {
        for (Entry& e : entry->actions) {
            if (e.action.get() == action) {
                stopEntry(e);
                break;
            }
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions) {
            if (!e.removed && e.action->getTag() == tag) {
                stopEntry(e);
                break;
            }
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions) {
            if (e.action->getTag() == tag) stopEntry(e);
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* entry = find(target)) {
        for (Entry& e : entry->actions)
            stopEntry(e);
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (auto& entry : targets_) {
        for (Entry& e : entry->actions)
            stopEntry(e);
    }
    if (!updating_) compact();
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
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        TargetActions* entry = targets_[t].get();
        if (entry->paused) continue;
        // Index loop: steps may append actions to this very target.
        for (std::size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->actions[i].removed || entry->actions[i].fresh) continue;
            RefPtr<Action> action = entry->actions[i].action;
            const ActionStep result = action->step(dt);
            if (result.done) stopEntry(entry->actions[i]);
        }
    }
    updating_ = false;
    for (auto& entry : targets_) {
        for (Entry& e : entry->actions)
            e.fresh = false;
    }
    compact();
}

void ActionManager::compact() {
    for (auto& entry : targets_) {
        std::erase_if(entry->actions, [](const Entry& e) { return e.removed; });
    }
    std::erase_if(targets_, [this](const std::unique_ptr<TargetActions>& entry) {
        if (!entry->actions.empty()) return false;
        byTarget_.erase(entry->target);
        return true;
    });
}

}  // namespace eng
