// Runs every node's actions once per frame; holds each running action, never its target.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; a paused target keeps it waiting until resumed.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action of every unpaused target, in the order they were added; finished actions are
    // stopped and dropped. Actions added during the pass first run in the next one.
    void update(float dt);

private:
    struct Entry;
    struct TargetActions;

    TargetActions* find(const Node* target) const;
    void stopEntry(TargetActions& owner, Entry& entry);
    void compact();
    void compactIfMostlyStopped();

    std::vector<std::unique_ptr<TargetActions>> targets_;
    std::unordered_map<const Node*, TargetActions*> byTarget_;
    bool updating_ = false;
    std::uint64_t pass_ = 0;
    // Targets holding stopped entries, compacted after the pass: most frames need no sweep.
    std::vector<TargetActions*> dirtyTargets_;
};

}  // namespace eng
