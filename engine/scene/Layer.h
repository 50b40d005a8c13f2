// A plain full-screen container node, for grouping the parts of a screen.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
