// The shared store: PostgreSQL through libpq, for one or many server processes on one database.
// An upload is one call of a stored function that locks the player's row, checks the rate limit,
// numbers the version and prunes the history in one transaction, so instances side by side never
// hand out a version twice or let the limit slip. Every statement is parameterised.
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/BackupStore.h"

namespace gameserver {

class PostgresStore final : public BackupStore {
public:
    // Connects and creates the schema when missing (safe when several instances start at once).
    // Null, logged, on failure. The URL is never logged (it may hold a password).
    static std::unique_ptr<PostgresStore> open(const std::string& url, const StoreLimits& limits);
    ~PostgresStore() override;

    PutResult put(const std::string& userId, const std::string& data, std::int64_t receivedAtMs) override;
    GetResult get(const std::string& userId, std::int64_t version) override;
    HistoryResult history(const std::string& userId) override;
    bool healthy() override;

private:
    struct ResultDeleter {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;

    // A pooled connection, returned (or, when broken, reset) when it goes out of scope.
    class Lease;

    PostgresStore(std::string url, const StoreLimits& limits);
    PGconn* connect();
    PGconn* acquire();
    void release(PGconn* connection);

    const std::string url_;
    const StoreLimits limits_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> idle_;
    int open_ = 0;
};

}  // namespace gameserver
