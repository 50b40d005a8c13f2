// The desktop host's device identifier: a number stored once under "tmpId", as the phone's host
// application keeps one, so that every backup of this installation is filed under the same id.
#pragma once

#include <cstdint>

namespace platform {

class DesktopDeviceId {
public:
    static constexpr const char* kKey = "tmpId";

    // Stores a random number from 1 to 2000000000 under "tmpId" when it holds no number yet; an
    // existing one is kept whatever its size. Returns the stored number (or the drawn one if it could
    // not be stored), or 0 when the store could not be read, which leaves the key untouched.
    static std::int64_t install();
};

}  // namespace platform
