// Placeholder until the battle units land.
#pragma once

#include "engine/scene/Node.h"

class AmmoNode : public eng::Node {};
