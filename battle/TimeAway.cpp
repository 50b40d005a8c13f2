/*
 * Turns the time since the player was last seen into gold, giving up with nullopt at the first
 * check that fails.
 */
#include "battle/TimeAway.h"

#include <algorithm>
#include <cmath>

std::optional<TimeAway::Payment> TimeAway::Measure(const TimeAwayRecord& seen, long long localNow,
                                                   std::optional<unsigned int> serverNow) {
    if (seen.localSeen == 0) return std::nullopt;
    // Both readings come from one clock, and widening first makes a server clock set back negative
    // instead of wrapping.
    const long long away = serverNow && seen.serverSeen != 0
                               ? static_cast<long long>(*serverNow) - static_cast<long long>(seen.serverSeen)
                               : localNow - seen.localSeen;
    if (away < kShortestSeconds) return std::nullopt;
    const long long counted = std::min(away, kLongestSeconds);
    const double gold = std::floor(seen.window.goldPerSecond() * static_cast<double>(counted));
    // The negated test also turns away NaN.
    if (!(gold >= 1)) return std::nullopt;
    return Payment{counted, gold};
}
