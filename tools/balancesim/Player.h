// A strategy player: once every simulated second it looks at the battle and taps the screens.
#pragma once

#include <memory>
#include <string>

namespace balancesim {

class ScreenTaps;

// What the simulation tells the player about the second that just ended.
struct Moment {
    int second = 0;
    // The wall fell during this second: the defeat countdown has begun.
    bool defeatBegan = false;
    // The defeat countdown is running.
    bool defeated = false;
};

class Player {
public:
    virtual ~Player() = default;
    virtual void act(ScreenTaps& taps, const Moment& now) = 0;
};

// "sensible" or "idle"; null for any other name.
std::unique_ptr<Player> makePlayer(const std::string& strategy);

}  // namespace balancesim
