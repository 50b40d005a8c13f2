#include "platform/DesktopDeviceId.h"

#include "engine/base/Random.h"
#include "engine/services/UserDefault.h"

namespace platform {

int DesktopDeviceId::install() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    if (settings->hasKey(kKey)) return settings->getIntegerForKey(kKey);
    const int id = eng::Random::rangeInt(1, 2000000000);
    settings->setIntegerForKey(kKey, id);
    return id;
}

}  // namespace platform
