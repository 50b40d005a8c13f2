#include "services/KvNative.h"

#include "engine/base/Random.h"
#include "engine/services/UserDefault.h"

std::string KvNative::GetDeviceID() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    const int id = settings->hasKey(kDeviceIdKey) ? settings->getIntegerForKey(kDeviceIdKey)
                                                  : eng::Random::rangeInt(1, 2000000000);
    return std::to_string(id);
}
