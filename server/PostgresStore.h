// The shared store: PostgreSQL through libpq, for one or many server processes on one database.
// An upload is one call of a stored function that locks the player's row, checks the rate limit,
// numbers the version and prunes the history in one transaction, so instances side by side never
// hand out a version twice or let the limit slip; a restore code is issued the same way, and used by
// one statement that marks it served only if it was not. Every statement is parameterised, and every wait
// on the database ends by a deadline (PostgresConnection, PostgresPool): a stalled database makes
// requests fail as unavailable instead of holding request threads.
#pragma once

#include <memory>

#include "server/BackupStore.h"
#include "server/PostgresPool.h"

namespace gameserver {

class PostgresStore final : public BackupStore {
public:
    // Connects and creates the schema when missing, or brings an older one up to date (safe when
    // several instances start at once). Null, logged, on failure. The log names the database by its
    // kind and host only (the URL may hold a password).
    static std::unique_ptr<PostgresStore> open(const std::string& url, const StoreLimits& limits);

    PutResult put(const std::string& userId, const std::string& data, const std::string& goods,
                  const std::string& keyDigest, std::int64_t receivedAtMs) override;
    GetResult get(const std::string& userId, std::int64_t version) override;
    HistoryResult history(const std::string& userId) override;
    IssueResult issueRestoreCode(const CodeIssue& issue) override;
    GetResult redeemRestoreCode(const std::string& codeDigest, std::int64_t nowMs) override;
    bool healthy() override;

private:
    using Clock = PostgresPool::Clock;
    using Result = PostgresConnection::Result;
    using Statement = PostgresConnection::Statement;

    PostgresStore(const std::string& url, const StoreLimits& limits);
    // One statement on a pooled connection, each step by its deadline; null (logged) on failure.
    Result run(const char* what, const Statement& statement);

    const StoreLimits limits_;
    PostgresPool pool_;
};

}  // namespace gameserver
