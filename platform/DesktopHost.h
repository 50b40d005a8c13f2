// The desktop stand-in for the host application: registers its static methods with the host bridge.
#pragma once

namespace platform {

class DesktopHost {
public:
    // The text signature of the host's two cipher methods, (String data, String key) -> String.
    static constexpr const char* kCipherSignature =
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

    // Registers "Encrypt" and "Decrypt" of the build's host class, each called with (data, key).
    // Safe to call more than once.
    static void install();
};

}  // namespace platform
