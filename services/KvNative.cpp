#include "services/KvNative.h"

#include "engine/base/Random.h"
#include "engine/services/UserDefault.h"

std::string KvNative::GetDeviceID() {
    // Read 64-bit, so a large stored id keeps its digits; a value of another kind counts as none.
    const eng::UserDefault::Read<std::int64_t> stored =
        eng::UserDefault::getInstance()->readInteger64ForKey(kDeviceIdKey);
    if (stored.status == eng::UserDefault::ReadStatus::Found) return std::to_string(stored.value);
    return std::to_string(eng::Random::rangeInt(1, 2000000000));
}
