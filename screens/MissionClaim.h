// Claiming a mission: the reward of a chain's current level once it is clear, and the step to the
// chain's next level.
#pragma once

#include "catalogue/InfoMission.h"

class MissionClaim {
public:
    // When the record is its chain's current level and that level is clear: pays the record's goods
    // reward (the HUD's counters redrawn), moves the chain to its next level and saves the progress.
    // Otherwise (a record left behind by an earlier claim, or a mission not yet clear) nothing changes
    // and the answer is false.
    static bool Claim(const InfoMission& record);
};
