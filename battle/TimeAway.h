// The pay for time away: the gold the battle earned per second over the last ten minutes of play, for
// the time since the player was last seen, when that is five minutes or more (counted up to eight
// hours).
#pragma once

#include <optional>

#include "profile/TimeAwayRecord.h"

class TimeAway {
public:
    static constexpr long long kShortestSeconds = 5 * 60;
    static constexpr long long kLongestSeconds = 8 * 60 * 60;

    struct Payment {
        // The seconds paid for (at most kLongestSeconds) and the gold they earn.
        long long seconds = 0;
        double gold = 0;
        bool operator==(const Payment&) const = default;
    };

    // What the time since `seen` pays at `localNow`. It is measured on the server clock when
    // `serverNow` is known and `seen` holds a server mark, else on the local clock. Nothing for a
    // player never seen, under five minutes, for a clock set back, or when the window earned no
    // whole gold piece.
    static std::optional<Payment> Measure(const TimeAwayRecord& seen, long long localNow,
                                          std::optional<unsigned int> serverNow);
};
