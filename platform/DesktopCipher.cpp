/*
 * Turns text into a sealed base64 string and back with OpenSSL. encrypt() lays nonce, cipher text
 * and tag out in one buffer and encodes it; decrypt() decodes the text, cuts it at the same
 * offsets and gives the plain text out only once the tag has matched. Both get their AES key from
 * deriveKey(), so the two calls need the same key text. Each failure ends as empty text, with no
 * reason given.
 */
#include "platform/DesktopCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <vector>

namespace platform {

namespace {

using Bytes = std::vector<unsigned char>;
using AesKey = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// Lets the unique_ptr free the OpenSSL context on each way out, the failed ones included.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Hashing brings a key text of whatever length to the 32 bytes AES-256 needs.
bool deriveKey(const std::string& key, AesKey& out) {
    unsigned int length = 0;
    return EVP_Digest(key.data(), key.size(), out.data(), &length, EVP_sha256(), nullptr) == 1 &&
           length == out.size();
}

std::string toBase64(const Bytes& bytes) {
    // Each group of three bytes, the last one possibly partial, becomes four characters: 28 bytes
    // give 40. EVP_EncodeBlock also writes a closing zero, which lands on the string's own
    // terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict decoding: whole groups of four, only the alphabet, padding only at the end.
bool fromBase64(const std::string& text, Bytes& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    size_t padding = 0;
    // The length check above guarantees at least four characters, so looking at the second to last
    // is in range.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        // A "=" before the counted padding is refused here too, as it is not a digit of the
        // alphabet.
        if (!isBase64Digit(text[i])) return false;
    }
    out.resize(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as zero bytes, so it returns the full size: eight characters
    // ending in "==" give 6, and the resize below leaves the 4 real bytes.
    if (length < 0 || static_cast<size_t>(length) != out.size()) return false;
    out.resize(out.size() - padding);
    return true;
}

}  // namespace

std::string DesktopCipher::encrypt(const std::string& plain, const std::string& key) {
    AesKey aesKey;
    Context context(EVP_CIPHER_CTX_new());
    // GCM does not pad, so the cipher text is as long as the plain text: 5 bytes make a buffer of
    // 12 + 5 + 16 = 33, or 44 characters.
    Bytes out(kNonceBytes + plain.size() + kTagBytes);
    unsigned char* nonce = out.data();
    unsigned char* body = nonce + kNonceBytes;
    unsigned char* tag = body + plain.size();
    int length = 0;
    int finalLength = 0;
    // The order matters, and the first failure stops the chain: the nonce length is set before the
    // key and nonce go in, and the tag can be read only after the final step.
    if (!context || !deriveKey(key, aesKey) || RAND_bytes(nonce, kNonceBytes) != 1 ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, aesKey.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) != 1) {
        return {};
    }
    return toBase64(out);
}

std::string DesktopCipher::decrypt(const std::string& text, const std::string& key) {
    Bytes in;
    // Shorter input would make the subtraction below wrap around. Exactly 28 bytes is an encrypted
    // empty text, so an empty result alone does not prove a failure.
    if (!fromBase64(text, in) || in.size() < kNonceBytes + kTagBytes) return {};
    const size_t bodySize = in.size() - kNonceBytes - kTagBytes;
    unsigned char* nonce = in.data();
    unsigned char* body = nonce + kNonceBytes;
    unsigned char* tag = body + bodySize;
    AesKey aesKey;
    Context context(EVP_CIPHER_CTX_new());
    // The update step fills this before the tag is checked, so its content must not leave the
    // method until the final step succeeds.
    std::string plain(bodySize, '\0');
    int length = 0;
    int finalLength = 0;
    if (!context || !deriveKey(key, aesKey) ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, aesKey.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, body,
                          static_cast<int>(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) != 1 ||
        // Fails unless the tag matches: damaged text or another key.
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + length,
                            &finalLength) != 1) {
        return {};
    }
    return plain;
}

}  // namespace platform
