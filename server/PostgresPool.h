// The connections one server process keeps to PostgreSQL: up to a fixed number, opened on demand,
// handed out one request at a time and taken back after. A request waits for one only until its
// deadline. A connection that was dropped is not taken back; one that failed a statement or sat idle
// a while is checked before its next use, so that after the database restarts the next request gets
// a working connection rather than a stale one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/PostgresCanceller.h"
#include "server/PostgresConnection.h"

namespace gameserver {

class PostgresPool {
public:
    using Clock = PostgresConnection::Clock;

    // A connection for one request, given back when the lease ends. Empty when none could be had.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        explicit operator bool() const { return connection_ != nullptr; }
        PostgresConnection* operator->() const { return connection_.get(); }

    private:
        friend class PostgresPool;
        Lease(PostgresPool* pool, std::unique_ptr<PostgresConnection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        PostgresPool* pool_ = nullptr;
        std::unique_ptr<PostgresConnection> connection_;
    };

    PostgresPool(const std::string& url, int capacity, std::chrono::milliseconds statementTimeout);

    // A connection fit for a statement by the deadline: an idle one that passes its check, or a new
    // one while the pool has room. Empty (logged) when there is none by then.
    Lease acquire(Clock::time_point deadline);

private:
    void giveBack(std::unique_ptr<PostgresConnection> connection);

    const PostgresTarget target_;
    const int capacity_;
    // Before the connections, which use it, so that it is destroyed after them.
    PostgresCanceller canceller_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
    int open_ = 0;  // idle and leased
};

}  // namespace gameserver
