/*
 * Reads a bearer token from a file and checks Authorization values against it. Stored and offered
 * tokens go through the same SHA-256 step, so admits() compares two 32-byte digests whatever the
 * length of the text.
 */
#include "server/OperatorToken.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace gameserver {

std::optional<OperatorToken> OperatorToken::readFile(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the operator token file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string line;
    std::getline(file, line);
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    // One test covers both searches, since a line with a first non-blank character also has a last
    // one. An empty file and a line of blanks both end here.
    if (first == std::string::npos) {
        error = "the operator token file " + path + " holds no token on its first line";
        return std::nullopt;
    }
    return OperatorToken(digestOf(line.substr(first, last - first + 1)));
}

bool OperatorToken::admits(const std::string& authorization) const {
    constexpr std::string_view kScheme = "Bearer ";
    // The <= also refuses "Bearer " with nothing after it.
    if (authorization.size() <= kScheme.size() || authorization.compare(0, kScheme.size(), kScheme) != 0) {
        return false;
    }
    const Digest offered = digestOf(authorization.substr(kScheme.size()));
    return CRYPTO_memcmp(offered.data(), digest_.data(), digest_.size()) == 0;
}

OperatorToken::Digest OperatorToken::digestOf(const std::string& text) {
    Digest digest;
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

}  // namespace gameserver
