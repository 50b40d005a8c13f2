// The desktop host's device identifier: a number stored once under "tmpId", as the phone's host
// application keeps one, so that every backup of this installation is filed under the same id.
#pragma once

namespace platform {

class DesktopDeviceId {
public:
    static constexpr const char* kKey = "tmpId";

    // Stores a random number from 1 to 2000000000 under "tmpId" when it holds no value yet; an
    // existing value is kept. Returns the stored number (or the drawn one if it could not be stored).
    static int install();
};

}  // namespace platform
