// The device's own clock in whole seconds since the Unix epoch; tests set a clock of their own.
#pragma once

#include <functional>

class LocalClock {
public:
    static long long Now();
    // Replaces the system clock; an empty function puts it back.
    static void Set(std::function<long long()> clock);
};
