/*
 * Checks the desktop cipher directly and then through the host bridge, the route by which it is
 * called by class, method and signature. Encryption yields base64 text that differs on each call,
 * and decryption yields the plain text or, for anything damaged or under another key, an empty
 * string. Since an empty result stands for failure, callers cannot tell it from an encrypted empty
 * text.
 */
#include "platform/DesktopCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/BuildSettings.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"

namespace {

using platform::DesktopCipher;
using platform::DesktopHost;
using platform::HostBridge;

const std::string kKey = config::kCipherKey;

// Calls the cipher as the game's code does, with the text first and the key second.
std::string hostCall(const char* method, const std::string& data) {
    return HostBridge::instance().callStaticStringMethod(config::kHostClass, method,
                                                         DesktopHost::kCipherSignature, {data, kKey});
}

// A leading '[' marks a table file as plain JSON, so cipher text must never start with one. The
// samples include the empty text, all 256 byte values with the zero byte among them, and a long
// text.
TEST(DesktopCipherTest, TextsRoundTripAndNeverBeginWithABracket) {
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary.push_back(static_cast<char>(i));
    const std::vector<std::string> texts = {
        "", "a", "[{\"goods1_count\":13.0}]", "방어벽 레벨 — ünïcödé ✓", binary, std::string(200000, 'z'),
    };
    for (const std::string& text : texts) {
        const std::string cipher = DesktopCipher::encrypt(text, kKey);
        ASSERT_FALSE(cipher.empty());
        EXPECT_NE(cipher.front(), '[');
        EXPECT_EQ(
            cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        EXPECT_EQ(DesktopCipher::decrypt(cipher, kKey), text) << text.size();
    }
}

TEST(DesktopCipherTest, EachEncryptionUsesAFreshNonce) {
    EXPECT_NE(DesktopCipher::encrypt("same", kKey), DesktopCipher::encrypt("same", kKey));
}

TEST(DesktopCipherTest, DamagedForeignOrWronglyKeyedTextDecryptsToEmpty) {
    const std::string plain = "{\"stage\":1,\"grade\":3}";
    const std::string cipher = DesktopCipher::encrypt(plain, kKey);
    std::string flipped = cipher;
    // Picks 'B' when the character is already 'A', so the text changes every time and still
    // consists of base64 characters. It must therefore be refused for its content, not for its
    // form.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    // The first 16 characters carry the nonce. Cutting 4 characters removes one whole base64
    // group, so the rest still decodes, and the last case joins one text's nonce to another's body
    // under the same key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"plain JSON", plain},
        {"one character changed", flipped},
        {"truncated", cipher.substr(0, cipher.size() - 4)},
        {"cut to the nonce", cipher.substr(0, 16)},
        {"not base64", std::string(cipher.size() - 1, '*') + "="},
        {"white space", " " + cipher.substr(1)},
        {"another text's tail", cipher.substr(0, 16) + DesktopCipher::encrypt(plain, kKey).substr(16)},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(DesktopCipher::decrypt(text, kKey), "") << name;
    EXPECT_EQ(DesktopCipher::decrypt(cipher, "abcdefghijklmnopqrstuvwxyzabcdef"), "");
    // The untouched text still decrypts, so the empty results above come from the changes and not
    // from a bad sample.
    EXPECT_EQ(DesktopCipher::decrypt(cipher, kKey), plain);
}

TEST(DesktopHostTest, CipherIsReachableThroughTheHostBridge) {
    DesktopHost::install();
    const std::string cipher = hostCall("Encrypt", "{\"goods1_count\":0.0}");
    EXPECT_NE(cipher, "");
    // Decrypting directly what the bridge encrypted shows that both routes share one format and
    // key.
    EXPECT_EQ(DesktopCipher::decrypt(cipher, kKey), "{\"goods1_count\":0.0}");
    EXPECT_EQ(hostCall("Decrypt", cipher), "{\"goods1_count\":0.0}");
    EXPECT_EQ(hostCall("Decrypt", ""), "");

    // Unknown classes, methods and signatures, and calls with the wrong argument count, give empty text.
    HostBridge& bridge = HostBridge::instance();
    EXPECT_EQ(bridge.callStaticStringMethod("org/other/Activity", "Encrypt", DesktopHost::kCipherSignature,
                                            {"x", kKey}),
              "");
    EXPECT_EQ(
        bridge.callStaticStringMethod(config::kHostClass, "Hash", DesktopHost::kCipherSignature, {"x", kKey}),
        "");
    // Here the argument count fits the signature, but no method is registered under that
    // signature. The next call has the right signature and one argument too few.
    EXPECT_EQ(bridge.callStaticStringMethod(config::kHostClass, "Encrypt",
                                            "(Ljava/lang/String;)Ljava/lang/String;", {"x"}),
              "");
    EXPECT_EQ(
        bridge.callStaticStringMethod(config::kHostClass, "Encrypt", DesktopHost::kCipherSignature, {"x"}),
        "");
    EXPECT_TRUE(bridge.hasStaticMethod(config::kHostClass, "Decrypt", DesktopHost::kCipherSignature));
}

}  // namespace
