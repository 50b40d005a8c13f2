/*
 * Publishes the two DesktopCipher functions in the host bridge, so that callers reach them by
 * class name, method name and signature. Until install() has run, the bridge answers such calls
 * with empty text.
 */
#include "platform/DesktopHost.h"

#include "config/BuildSettings.h"
#include "platform/DesktopCipher.h"
#include "platform/HostBridge.h"

namespace platform {

void DesktopHost::install() {
    HostBridge& bridge = HostBridge::instance();
    bridge.registerStaticMethod(
        config::kHostClass, "Encrypt", kCipherSignature, [](const std::vector<std::string>& args) {
            // The count check keeps both indexes in range; a wrong count gives the same empty text
            // as a failed cipher.
            return args.size() == 2 ? DesktopCipher::encrypt(args[0], args[1]) : std::string();
        });
    bridge.registerStaticMethod(
        config::kHostClass, "Decrypt", kCipherSignature, [](const std::vector<std::string>& args) {
            return args.size() == 2 ? DesktopCipher::decrypt(args[0], args[1]) : std::string();
        });
}

}  // namespace platform
