// The simulator's command line: how long to play, with which seed and strategy, which tables to try,
// and where the outputs go.
#pragma once

#include <string>
#include <vector>

namespace balancesim {

struct SimOptions {
    double hours = 1.0;
    unsigned int seed = 1;
    std::string strategy = "sensible";
    // A folder of table files laid over the shipped ones; empty for the shipped tables alone.
    std::string tablesDir;
    std::string csvPath;
    std::string plotPath;
    std::string summaryPath;
    bool help = false;
};

// The strategies a run may name.
const std::vector<std::string>& strategyNames();

// False with `error` set when an option is unknown, lacks its value or has a value out of range.
bool parseOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string usageText();

}  // namespace balancesim
