// What the game asks of the device itself: the identifier under which the server files its backup.
#pragma once

#include <string>

class KvNative {
public:
    static constexpr const char* kDeviceIdKey = "tmpId";

    // The integer stored under "tmpId" as decimal text; without one, a random number from 1 to
    // 2000000000 drawn for this call.
    static std::string GetDeviceID();
};
