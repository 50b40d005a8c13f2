// Claiming missions: the reward of a chain's current level once it is clear, and the step to the
// chain's next level; one chain at a time or every clear chain at once.
#pragma once

#include "catalogue/InfoMission.h"

class MissionClaim {
public:
    // When the record is its chain's current level and that level is clear: pays the record's goods
    // reward (the HUD's counters redrawn), moves the chain to its next level and saves the progress.
    // Otherwise (a record left behind by an earlier claim, or a mission not yet clear) nothing changes
    // and the answer is false.
    static bool Claim(const InfoMission& record);
    // Claims each chain's current level once, in table order (types 1 to 10), where it is clear when
    // its turn comes, as that many single claims would; the progress is saved once. The number of
    // missions claimed.
    static int ClaimAll();

private:
    // Pays and advances without saving; false when the record cannot be claimed now.
    static bool payAndAdvance(const InfoMission& record);
};
