// The battle's three pools of 100 nodes, made once in the field so that hits never create nodes: the
// floating damage and heal numbers, the floating texts of collected goods, and the flying goods icons.
// An element is free while hidden; with all in use the last one is handed out again.
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"

namespace eng {
class Action;
class Label;
class Node;
class Sprite;
}  // namespace eng

class BattlePools {
public:
    static constexpr int kSize = 100;

    // Fills the pools as hidden children of `field`.
    void build(eng::Node* field);

    eng::Label* getDmgLabel() const;
    eng::Label* getDropText() const;
    eng::Sprite* getDropIcon() const;

    // Shows the label and runs the float-up: up 50 over 1 s while it grows to full size, waits and
    // shrinks to half, and fades out; then hides it, which hands it back to its pool.
    void floatUp(eng::Label* label) const;

private:
    template <typename T>
    static T* firstFree(const std::vector<T*>& pool);

    // Children of the field, which owns them.
    std::vector<eng::Label*> dmgLabels_;
    std::vector<eng::Label*> dropTexts_;
    std::vector<eng::Sprite*> dropIcons_;
    // Built once; every float-up runs a copy.
    eng::RefPtr<eng::Action> floatUp_;
};
