#include "tools/balancesim/Player.h"

#include "tools/balancesim/SensiblePlayer.h"
#include "tools/balancesim/StagePilot.h"

namespace balancesim {

namespace {

// Steps the stage like the sensible player and never spends anything: the baseline that shows what
// the upgrades buy.
class IdlePlayer : public Player {
public:
    void act(ScreenTaps& taps, const Moment& now) override { pilot_.fly(taps, now); }

private:
    StagePilot pilot_;
};

}  // namespace

std::unique_ptr<Player> makePlayer(const std::string& strategy) {
    if (strategy == "sensible") return std::make_unique<SensiblePlayer>();
    if (strategy == "idle") return std::make_unique<IdlePlayer>();
    return nullptr;
}

}  // namespace balancesim
