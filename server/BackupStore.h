// Where backups and restore codes live: one interface over the embedded store (SQLite) and the shared
// one (PostgreSQL). Every method is safe to call from any request thread at once. A store keeps
// nothing in memory that another server process on the same database would need: version numbers,
// the upload rate limit and the restore codes with their daily limit are kept in the database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

struct StoreLimits {
    int history = 20;            // newest versions kept per player (more stay: keptInHistory)
    int uploadsPerMinute = 30;   // accepted uploads per player in any 60 s
    int restoreCodesPerDay = 5;  // codes a player may ask for one id in any 24 h
};

// A restore code is good for a day from its issue; its record stays for the history 30 days more,
// then goes. A player's codes count towards restoreCodesPerDay for a day.
constexpr std::int64_t kRestoreCodeValidMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kRestoreCodeLimitWindowMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kRestoreCodeRecordMs = 30LL * 24 * 60 * 60 * 1000;

enum class StoreStatus {
    Ok,
    NotFound,
    RateLimited,
    WrongKey,     // the player's id is owned by a key the upload does not carry
    CodeTaken,    // a restore code on record already has this digest: draw another
    Unavailable,  // the database failed; the reason has been logged
};

struct VersionInfo {
    std::int64_t version = 0;
    std::int64_t receivedAtMs = 0;  // milliseconds since the epoch
    std::int64_t size = 0;          // bytes
};

struct PutResult {
    StoreStatus status = StoreStatus::Unavailable;
    std::int64_t version = 0;
};

struct GetResult {
    StoreStatus status = StoreStatus::Unavailable;
    VersionInfo info;
    std::string data;   // the progress document
    std::string goods;  // the goods document; empty when the upload carried none
};

// One restore code asked for a kept version, as the history shows it.
struct RestoreRecord {
    std::int64_t version = 0;
    std::int64_t issuedAtMs = 0;
    std::int64_t expiresAtMs = 0;
    std::int64_t servedAtMs = 0;  // 0: not served
    bool byOperator = false;
};

struct HistoryResult {
    StoreStatus status = StoreStatus::Unavailable;
    std::vector<VersionInfo> versions;    // oldest first
    std::vector<RestoreRecord> restores;  // in the order they were issued
};

struct CodeIssue {
    std::string userId;
    std::string keyDigest;     // the request's (keyDigestOf); not checked for the operator
    std::string codeDigest;    // restoreCodeDigest of the code handed out
    std::int64_t version = 0;  // 0: the newest
    std::int64_t issuedAtMs = 0;
    bool byOperator = false;  // the operator's codes need no key and count towards no limit
};

struct IssueResult {
    StoreStatus status = StoreStatus::Unavailable;
    std::int64_t version = 0;       // the version the code serves
    std::int64_t retryAfterMs = 0;  // RateLimited: until the oldest code of the last 24 h leaves them
};

class BackupStore {
public:
    virtual ~BackupStore() = default;

    // Stores data as the player's newest version, durably, unless the player has reached the
    // upload limit or the id is owned by another key. keyDigest (keyDigestOf) is empty for an upload
    // without a key; the first upload with one makes the id its key's for good. Returns once the
    // write is committed (Ok) or known not to be (anything else).
    // goods: the goods document, empty when the upload carries none. A version some unexpired, unused
    // restore code serves is kept until the code is used or expires.
    virtual PutResult put(const std::string& userId, const std::string& data, const std::string& goods,
                          const std::string& keyDigest, std::int64_t receivedAtMs) = 0;
    // version 0: the newest.
    virtual GetResult get(const std::string& userId, std::int64_t version) = 0;
    virtual HistoryResult history(const std::string& userId) = 0;
    // Records a restore code for a kept version, good until issuedAtMs + kRestoreCodeValidMs, once
    // the id's key admits the request and (for a player) the id has had fewer than
    // restoreCodesPerDay codes in the 24 h before; durably, as an upload. Records that expired
    // kRestoreCodeRecordMs before go.
    virtual IssueResult issueRestoreCode(const CodeIssue& issue) = 0;
    // The backup an unexpired, unused code serves, marking the code used in the same commit: of two
    // lookups of one code at once, one gets the backup and the other NotFound.
    virtual GetResult redeemRestoreCode(const std::string& codeDigest, std::int64_t nowMs) = 0;
    // Whether the database answers.
    virtual bool healthy() = 0;
    // Counters of the store's own, in the Prometheus text format, for GET /metrics.
    virtual std::string metrics() const { return {}; }
};

// SHA-256, 32 bytes.
std::string sha256Of(std::string_view bytes);
// What a store keeps of a player's key: its SHA-256; empty for no key.
std::string keyDigestOf(const std::string& key);
// Whether an upload's key digest matches what the store keeps, in time that does not depend on
// where they differ. An id with no key kept takes any upload.
bool keyAdmits(const std::string& keptDigest, const std::string& offeredDigest);

// Which of a player's backups an upload leaves kept, given their received times in the order they
// arrived, the upload's last: the newest `history`, and the first to arrive in each of the last 24
// hours and in each of the last 30 days (UTC, counted back from the upload's). A run of uploads can
// replace the newest versions, never those spread over the days before it.
std::vector<bool> keptInHistory(const std::vector<std::int64_t>& receivedAtMs, int history);

enum class DatabaseKind { SQLite, PostgreSQL };

// The kind of database a URL names ("sqlite:PATH", "postgresql://..." or "postgres://..."), or
// nothing when it names none.
std::optional<DatabaseKind> databaseKindOf(std::string_view url);

// Opens the store a URL names ("sqlite:PATH", "postgresql://..."), creating its schema if it is
// new. Null, with the reason logged, when it cannot.
std::unique_ptr<BackupStore> openStore(const std::string& url, const StoreLimits& limits);

}  // namespace gameserver
