// Runs every node's actions once per frame; holds each running action, never its target.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace eng {

class Action;
class ActionInterval;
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

    // Steps every action of every unpaused target, in the order they were added, by the target's clock (dt
    // times its time scale in the tree); finished actions are stopped and dropped. Actions added during the
    // pass first run in the next one. A call from inside a step does nothing.
    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        // The leaf the last step left running (see Action::getRunningInterval), stepped alone until a step
        // would finish it; null when the whole action has to step.
        ActionInterval* leaf = nullptr;
        // The first pass that steps this entry: the one after it was added; kStopped once it is stopped. One
        // comparison then tells a frame whether to step it.
        std::uint64_t firstPass = 0;

        bool removed() const { return firstPass == kStopped; }
    };
    static constexpr std::uint64_t kStopped = UINT64_MAX;
    // A target's actions in the order they were added. The first lives inline, since most targets run
    // one: a frame then reads it from the targets' array without following another pointer.
    struct TargetActions {
        Node* target = nullptr;
        std::uint32_t count = 0;
        bool paused = false;
        bool hasRemoved = false;
        Entry first;
        std::vector<Entry> more;

        Entry& at(std::size_t i) { return i == 0 ? first : more[i - 1]; }
        const Entry& at(std::size_t i) const { return i == 0 ? first : more[i - 1]; }
        void add(Entry entry);
        // Drops the stopped entries, handing their actions to the caller to free later.
        void removeStopped(std::vector<RefPtr<Action>>& stopped);
    };

    TargetActions* find(const Node* target);
    const TargetActions* find(const Node* target) const;
    void stopEntry(std::size_t owner, std::size_t index);
    void stepEntry(std::size_t owner, std::size_t index, Node* target, float dt);
    void compact();
    void compactIfMostlyStopped();

    // Targets in the order they first got an action, held by value so that a frame walks one array. Steps
    // may add targets (and so move this array): the pass goes by index.
    std::vector<TargetActions> targets_;
    std::unordered_map<const Node*, std::size_t> byTarget_;
    bool updating_ = false;
    std::uint64_t pass_ = 0;
    // Emptied targets keep their slots (with no target) until they are many, so that dropping one does not
    // renumber the rest.
    std::size_t vacantTargets_ = 0;
    // Indices of targets holding stopped entries, compacted after the pass: most frames need no sweep.
    std::vector<std::size_t> dirtyTargets_;
};

}  // namespace eng
