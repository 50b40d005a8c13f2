// A PNG chart of a run: the stage level (left axis) and the five slots' damage per second (right
// axis, logarithmic) over simulated minutes, with every milestone reached marked where it fell.
#pragma once

#include <string>
#include <vector>

#include "tools/balancesim/Milestones.h"
#include "tools/balancesim/TimeSeries.h"

namespace balancesim {

// False when there is nothing to draw or the file cannot be written.
bool writePlot(const std::string& path, const std::string& title, const std::vector<Sample>& samples,
               const Milestones& milestones);

}  // namespace balancesim
