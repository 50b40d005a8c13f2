// What the server accepts from a request: the game's backup upload (form body "userId=...&
// userData1=...[&userData2=...][&userKey=...]"), its request for a restore code ("userId=...
// [&userKey=...]") and the operator's queries ("userId=...[&version=N][&part=goods]"), checked field by
// field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace gameserver {

// Largest backup text kept, after URL decoding.
constexpr std::size_t kMaxBackupBytes = 1024 * 1024;
// Room for two backups (the progress and the goods documents) of the largest size with every byte
// percent-encoded.
constexpr std::size_t kMaxBodyBytes = 6 * kMaxBackupBytes + 4096;
// Largest body of a request for a restore code: an id and a key, percent-encoded.
constexpr std::size_t kMaxSmallFormBytes = 4096;

struct Refusal {
    int status;          // 400 or 413
    std::string reason;  // one line
};

// Longest userKey accepted; the game's is 64 hex digits.
constexpr std::size_t kMaxUserKeyBytes = 256;

struct BackupUpload {
    std::string userId;
    std::string data;   // the progress document
    std::string goods;  // the goods document; empty when the upload carries none
    std::string key;    // the player's secret; empty when the upload carries none
};

struct CodeRequest {
    std::string userId;
    std::string key;  // empty when the request carries none
};

struct OperatorQuery {
    std::string userId;
    std::int64_t version = 0;  // 0: the newest
    bool goods = false;        // part=goods: the goods document instead of the progress one
};

// Which operator request a query is for, and so which parameters it may or must carry.
enum class OperatorRequest {
    Read,         // version and part optional
    History,      // neither
    RestoreCode,  // version required, no part
};

// A device id as the game writes it: decimal digits with an optional leading minus, 1 to 20
// characters in all.
bool isValidUserId(std::string_view text);

std::variant<BackupUpload, Refusal> parseBackupUpload(std::string_view body);

std::variant<CodeRequest, Refusal> parseCodeRequest(std::string_view body);

std::variant<OperatorQuery, Refusal> parseOperatorQuery(std::string_view query, OperatorRequest request);

}  // namespace gameserver
