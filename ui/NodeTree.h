// Questions about a node's place in the tree that the toolkit's touch and refresh rules ask.
#pragma once

#include "engine/scene/Node.h"

namespace toolkit {

// Whether the node and all its ancestors are visible.
inline bool visibleInTree(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace toolkit
