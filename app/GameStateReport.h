// The running game's state as one JSON object, for the scripted runs' `state` step: frame and time,
// stage, wall, goods, the battle's counts, slots, open popups and system popups, storage, the defeat
// and stage-clear countdowns, the options, the last time-away payment and whether the server time was
// received.
#pragma once

#include <string>

class GameStateReport {
public:
    // Empty text when no game scene runs.
    static std::string toJson();
};
