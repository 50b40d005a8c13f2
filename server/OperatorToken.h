// The operator's bearer token, read from a file. Only a digest is kept, and requests are compared
// against it in constant time, so neither the token's bytes nor its length leak through timing.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace gameserver {

class OperatorToken {
public:
    // The token is the file's first line with the blanks around it (spaces, tabs, the CR of a CRLF
    // file) trimmed; blanks inside it are kept. Nothing, with error set, when the file cannot be read
    // or its first line holds nothing but blanks.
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
