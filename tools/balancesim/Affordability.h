// Whether the player could buy any upgrade right now: a level of a fitted weapon, a wall level, a
// draw with room for it, or a grade-up of a fitted item that the spare items pay for.
#pragma once

class GameScene;

namespace balancesim {

bool isUpgradeAffordable(const GameScene& scene);

}  // namespace balancesim
