#include "platform/DesktopDeviceId.h"

#include "engine/base/Random.h"
#include "engine/services/UserDefault.h"

namespace platform {

std::int64_t DesktopDeviceId::install() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    using Status = eng::UserDefault::ReadStatus;
    const auto stored = settings->readInteger64ForKey(kKey);
    if (stored.status == Status::Found) return stored.value;
    // A store that could not be read may well hold the id: never replace it on a failed read.
    if (stored.status == Status::Failed) return 0;
    const int id = eng::Random::rangeInt(1, 2000000000);
    settings->setInteger64ForKey(kKey, id);
    return id;
}

}  // namespace platform
