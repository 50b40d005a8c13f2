// The operator's bearer token, read from a file. Only a digest is kept, and requests are compared
// against it in constant time, so neither the token's bytes nor its length leak through timing.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace gameserver {

class OperatorToken {
public:
    // The token is the file's first line without surrounding white space. Nothing, with error set,
    // when the file cannot be read or holds no token.
    static std::optional<OperatorToken> readFile(const std::string& path, std::string& error);

    // Whether an Authorization header value is "Bearer <the token>".
    bool admits(const std::string& authorization) const;

private:
    using Digest = std::array<unsigned char, 32>;
    explicit OperatorToken(const Digest& digest) : digest_(digest) {}
    static Digest digestOf(const std::string& text);

    Digest digest_;
};

}  // namespace gameserver
