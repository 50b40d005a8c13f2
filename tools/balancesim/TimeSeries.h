// The run's state once a simulated minute, and its CSV form.
#pragma once

#include <string>
#include <vector>

class GameScene;

namespace balancesim {

struct Sample {
    int minute = 0;
    double gold = 0, coin = 0, ruby = 0;
    int stageGrade = 1, stageLevel = 1;
    // Levels of every owned weapon added up.
    int weaponLevels = 0;
    // Nominal damage per second of slots 1 to 5.
    double dps[5] = {};
    int defeats = 0;

    // Levels counted across grades.
    int stage() const { return (stageGrade - 1) * 1000 + stageLevel; }
    double totalDps() const;
};

Sample takeSample(const GameScene& scene, int minute, int defeats);

// A header line, then one line a sample; false when the file cannot be written.
bool writeCsv(const std::string& path, const std::vector<Sample>& samples);

}  // namespace balancesim
