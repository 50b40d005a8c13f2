// One libpq connection driven through libpq's non-blocking API, so that every wait on the database
// ends by a deadline: connecting, sending a statement and reading its answer. A statement that misses
// its deadline is cancelled and its connection closed, as is a connection the database dropped; a
// closed connection is never used again. The database's messages are not logged as they come (they
// may quote the connection's parameters or a statement's values): a failed statement is logged as a
// fixed description with the SQLSTATE, a failed connection with the database's kind and host and
// libpq's reason scrubbed.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <string>

#include "server/PostgresCanceller.h"
#include "server/PostgresMessageScrubber.h"

namespace gameserver {

// The database every connection of a pool opens, and how.
struct PostgresTarget {
    PostgresTarget(const std::string& url, std::chrono::milliseconds statementTimeout);

    const std::string url;
    const std::string description;  // its kind and host, for the log
    const PostgresMessageScrubber scrubber;
    // Told to the database, which ends a statement the server has given up on.
    const std::chrono::milliseconds statementTimeout;
};

class PostgresConnection {
public:
    using Clock = std::chrono::steady_clock;

    struct ResultDeleter {
        void operator()(PGresult* result) const { PQclear(result); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;

    // One parameterised statement; every result comes back in binary form.
    struct Statement {
        const char* sql;
        int count = 0;
        const char* const* values = nullptr;
        const int* lengths = nullptr;
        const int* formats = nullptr;
        ExecStatusType expected = PGRES_TUPLES_OK;
    };

    // Connects (with TCP keepalives and a TCP user timeout) by the deadline and sets the server-side
    // statement timeout. Null, logged, when it cannot.
    static std::unique_ptr<PostgresConnection> open(const PostgresTarget& target, Clock::time_point deadline,
                                                    PostgresCanceller& canceller);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs the statement; the last result, or null (logged with `what`) when it fails or the
    // deadline passes first.
    Result run(const char* what, const Statement& statement, Clock::time_point deadline);
    // Runs several statements in one string (no parameters); null, logged, when one fails.
    Result runScript(const char* what, const char* sql, Clock::time_point deadline);

    // Whether the connection is still open: it has not been closed for a missed deadline or a loss.
    bool isOpen() const { return connection_ != nullptr; }
    // Whether it may take another statement: open, with nothing from the database waiting (which, on
    // an idle connection, means the database is closing it), and, after an error or a long idle
    // time, answering a trivial statement by the deadline. Closed when not.
    bool fitForReuse(Clock::time_point deadline);

private:
    PostgresConnection(PGconn* connection, PostgresCanceller& canceller);
    bool connectBy(const PostgresTarget& target, Clock::time_point deadline);
    // Waits until the socket is ready for events; false when the deadline passes first.
    bool waitFor(short events, Clock::time_point deadline) const;
    Result collect(const char* what, ExecStatusType expected, Clock::time_point deadline);
    // Cancels the statement in progress and closes the connection.
    Result missedDeadline(const char* what);
    Result lost(const char* what);
    void close();

    PGconn* connection_;
    PostgresCanceller& canceller_;
    Clock::time_point lastUsed_;
    bool failed_ = false;  // the last statement failed
};

}  // namespace gameserver
