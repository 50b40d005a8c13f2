// Fuzz target: the desktop cipher. Arbitrary text never decrypts (it only gives empty text; the seeds
// hold no genuine cipher text, only a copy of one with its tag wiped), and whatever is encrypted
// decrypts back to itself with the same key only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/BuildSettings.h"
#include "platform/DesktopCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::DesktopCipher;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string key(config::kCipherKey);
    if (!DesktopCipher::decrypt(text, key).empty()) {
        std::fprintf(stderr, "arbitrary text decrypted\n");
        std::abort();
    }
    const std::string sealed = DesktopCipher::encrypt(text, key);
    if (sealed.empty() || sealed[0] == '[' || DesktopCipher::decrypt(sealed, key) != text ||
        !DesktopCipher::decrypt(sealed, key + "x").empty()) {
        std::fprintf(stderr, "encryption does not round-trip\n");
        std::abort();
    }
    return 0;
}
