// The desktop host's text cipher: AES-256-GCM with a fresh random nonce per encryption, written as
// base64 of nonce, cipher text and tag. The AES key is the SHA-256 digest of the key text.
#pragma once

#include <string>

namespace platform {

class DesktopCipher {
public:
    static constexpr size_t kNonceBytes = 12;
    static constexpr size_t kTagBytes = 16;

    // Base64 text (never empty, never beginning with "["); empty only if the cipher itself fails.
    static std::string encrypt(const std::string& plain, const std::string& key);
    // The plain text; empty for empty, damaged or foreign text and for text made with another key.
    static std::string decrypt(const std::string& text, const std::string& key);
};

}  // namespace platform
