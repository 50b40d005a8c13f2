// The root of a running tree: the director runs one scene, sized to the visible area.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
