// The moments that tell whether the first hour rewards a player, in simulated seconds, and the
// longest stretch of the first hour in which nothing was affordable.
#pragma once

#include <optional>
#include <string>

#include "tools/balancesim/ScreenTaps.h"

namespace balancesim {

// What the simulation saw at the end of one simulated second, before the player acted.
struct SecondReport {
    int second = 0;
    // Taps that went through up to the end of this second.
    ScreenTaps::Tally tally;
    bool defeatBegan = false;
    // Levels counted across grades: (grade - 1) * 1000 + level.
    int stage = 1;
    int stageGradeMax = 1;
    bool upgradeAffordable = false;
};

class Milestones {
public:
    // Only the first hour counts towards the longest wait.
    static constexpr int kWaitWindowSeconds = 3600;

    void observe(const SecondReport& report);

    // One JSON object, the keys in a fixed order, null for a milestone not reached.
    std::string toJson() const;

    struct Mark {
        const char* name;
        std::optional<int> second;
    };
    // The milestones reached at one moment (longestWait excluded), in the order of the summary.
    static constexpr int kMarkCount = 8;
    void marks(Mark (&out)[kMarkCount]) const;
    int longestWaitWithoutUpgrade() const { return longestWait_; }

private:
    static void reach(std::optional<int>& milestone, bool reached, int second);

    std::optional<int> firstLevelUp_, firstDraw_, firstGradeUp_, firstDefeat_;
    std::optional<int> stage10_, stage50_, stage100_, firstStageClear_;
    std::optional<int> waitStart_;
    int longestWait_ = 0;
};

}  // namespace balancesim
