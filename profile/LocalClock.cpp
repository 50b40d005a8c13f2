/*
 * Now asks the function stored by Set, or the system clock while there is none.
 */
#include "profile/LocalClock.h"

#include <chrono>
#include <utility>

namespace {
std::function<long long()>& clockOverride() {
    // Built on the first call, so static initialisers may use it.
    static std::function<long long()> clock;
    return clock;
}
}  // namespace

long long LocalClock::Now() {
    if (clockOverride()) return clockOverride()();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void LocalClock::Set(std::function<long long()> clock) {
    clockOverride() = std::move(clock);
}
