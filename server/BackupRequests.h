// What the server accepts from a request: the game's backup upload (form body "userId=...&
// userData1=...[&userKey=...]") and the operator's query ("userId=...[&version=N]"), checked field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace gameserver {

// Largest backup text kept, after URL decoding.
constexpr std::size_t kMaxBackupBytes = 1024 * 1024;
// Largest body read: room for a backup of the largest size with every byte percent-encoded.
constexpr std::size_t kMaxBodyBytes = 3 * kMaxBackupBytes + 4096;

struct Refusal {
    int status;          // 400 or 413
    std::string reason;  // one line
};

// Longest userKey accepted; the game's is 64 hex digits.
constexpr std::size_t kMaxUserKeyBytes = 256;

struct BackupUpload {
    std::string userId;
    std::string data;
    std::string key;  // the player's secret; empty when the upload carries none
};

struct OperatorQuery {
    std::string userId;
    std::int64_t version = 0;  // 0: the newest
};

// A device id as the game writes it: decimal digits with an optional leading minus, 1 to 20
// characters in all.
bool isValidUserId(std::string_view text);

std::variant<BackupUpload, Refusal> parseBackupUpload(std::string_view body);

// versionAllowed: whether "version" may appear (it may not for the history).
std::variant<OperatorQuery, Refusal> parseOperatorQuery(std::string_view query, bool versionAllowed);

}  // namespace gameserver
