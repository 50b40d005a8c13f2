/*
 * Makes restore codes and brings typed ones to the same form: eight upper-case characters without
 * separators. The digest is taken of that form, so a typed code must pass normalizeRestoreCode
 * first or its digest will not match.
 */
#include "server/RestoreCode.h"

#include <openssl/rand.h>

#include <array>

#include "server/BackupStore.h"

namespace gameserver {

namespace {

// Random bytes at or above this would make the first characters likelier than the rest.
constexpr unsigned kUnbiasedBelow = 256 - 256 % kRestoreCodeAlphabet.size();

}  // namespace

// The alphabet has 31 characters and 256 % 31 is 8, so bytes 248 to 255 are dropped and each
// character stands for exactly 8 byte values.
std::optional<std::string> newRestoreCode() {
    std::string code;
    std::array<unsigned char, 32> random{};
    while (code.size() < kRestoreCodeLength) {
        if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return std::nullopt;
        for (const unsigned char byte : random) {
            if (byte >= kUnbiasedBelow || code.size() == kRestoreCodeLength) continue;
            code += kRestoreCodeAlphabet[byte % kRestoreCodeAlphabet.size()];
        }
    }
    return code;
}

std::optional<std::string> normalizeRestoreCode(std::string_view typed) {
    std::string code;
    for (const char typedChar : typed) {
        if (typedChar == ' ' || typedChar == '-') continue;
        const char upper =
            typedChar >= 'a' && typedChar <= 'z' ? static_cast<char>(typedChar - 'a' + 'A') : typedChar;
        // A ninth character refuses the code rather than being cut off; "abcd-efgh" gives
        // "ABCDEFGH", while 0 or O is refused, not replaced.
        if (kRestoreCodeAlphabet.find(upper) == std::string_view::npos || code.size() == kRestoreCodeLength)
            return std::nullopt;
        code += upper;
    }
    if (code.size() != kRestoreCodeLength) return std::nullopt;
    return code;
}

std::string restoreCodeDigest(const std::string& code) {
    return sha256Of(code);
}

}  // namespace gameserver
