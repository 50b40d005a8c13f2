// One simulated run: the headless battle stepped a second at a time, the strategy player acting after
// each second, milestones observed every second and a sample taken every minute.
#pragma once

#include <string>
#include <vector>

#include "tools/balancesim/Milestones.h"
#include "tools/balancesim/SimOptions.h"
#include "tools/balancesim/TimeSeries.h"

namespace balancesim {

struct SimResult {
    std::vector<Sample> samples;
    Milestones milestones;
    int simulatedSeconds = 0;
    double wallSeconds = 0;
};

// Plays options.hours on the tables under resourceRoot; false with `error` set when the battle
// cannot start. A progress line goes to standard error once a simulated minute.
bool runSimulation(const SimOptions& options, const std::string& resourceRoot, SimResult& result,
                   std::string& error);

}  // namespace balancesim
