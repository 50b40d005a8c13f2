/*
 * Opens a libpq connection and runs statements on it without blocking in libpq: each wait goes
 * through waitFor, which polls the socket until the caller's deadline. run and runScript only
 * queue a statement; collect then sends it out, reads its results to the end and judges them. A
 * lost connection or a missed deadline ends in close, which leaves connection_ null, and the
 * public methods test for that. lastUsed_ and failed_, set by collect, tell fitForReuse whether a
 * round trip is needed.
 */
#include "server/PostgresConnection.h"

#include <poll.h>

#include <cerrno>
#include <vector>

#include "server/DatabaseUrl.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

using std::chrono::milliseconds;

// A connection idle for longer is checked with a round trip before it takes a statement.
constexpr auto kCheckAfterIdle = std::chrono::seconds(30);

struct Setting {
    const char* keyword;
    const char* value;
};

// Given before "dbname" (the URL, expanded), so the URL may override them. Keepalives find a database
// host that vanished while a connection sat idle; the TCP user timeout (ms), one that stopped
// acknowledging what was sent. Waits for the database itself are bounded by the deadlines.
constexpr Setting kConnectionDefaults[] = {{"keepalives", "1"},
                                           {"keepalives_idle", "10"},
                                           {"keepalives_interval", "5"},
                                           {"keepalives_count", "3"},
                                           {"tcp_user_timeout", "10000"}};

// Server notices (such as "already exists, skipping" while creating the schema) would otherwise go to
// standard error raw.
void ignoreNotice(void*, const char*) {}

// Errors that libpq raises itself carry no SQLSTATE, and there may be no result at all; both read
// as "none".
const char* sqlStateOf(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "none";
}

// PQresultStatus reports a null result as PGRES_FATAL_ERROR, so null counts as a failure.
bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status != PGRES_FATAL_ERROR && status != PGRES_BAD_RESPONSE && status != PGRES_NONFATAL_ERROR;
}

}  // namespace

PostgresTarget::PostgresTarget(const std::string& url, milliseconds statementTimeout)
    : url(url), description(describeDatabaseUrl(url)), scrubber(url), statementTimeout(statementTimeout) {}

std::unique_ptr<PostgresConnection> PostgresConnection::open(const PostgresTarget& target,
                                                             Clock::time_point deadline,
                                                             PostgresCanceller& canceller) {
    // libpq takes two parallel arrays, each ended by a null, so every keyword needs its value at
    // the same index. The 1 passed below makes it expand the URL given as dbname.
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const Setting& setting : kConnectionDefaults) {
        keywords.push_back(setting.keyword);
        values.push_back(setting.value);
    }
    keywords.insert(keywords.end(), {"dbname", nullptr});
    values.insert(values.end(), {target.url.c_str(), nullptr});
    std::unique_ptr<PostgresConnection> connection(
        new PostgresConnection(PQconnectStartParams(keywords.data(), values.data(), 1), canceller));
    if (!connection->connectBy(target, deadline)) return nullptr;
    // PostgreSQL reads a bare number here as milliseconds, so a timeout of 5 s is sent as "5000".
    // The false in set_config makes it last for the session instead of the current transaction.
    const std::string timeout = std::to_string(target.statementTimeout.count());
    const char* timeoutValue[] = {timeout.c_str()};
    if (!connection->run("set the statement timeout",
                         {"SELECT set_config('statement_timeout', $1::text, false)", 1, timeoutValue},
                         deadline)) {
        return nullptr;
    }
    return connection;
}

PostgresConnection::PostgresConnection(PGconn* connection, PostgresCanceller& canceller)
    : connection_(connection), canceller_(canceller) {
    if (connection_ != nullptr) PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
}

PostgresConnection::~PostgresConnection() {
    close();
}

bool PostgresConnection::connectBy(const PostgresTarget& target, Clock::time_point deadline) {
    if (connection_ == nullptr) {
        logFormat("postgresql: cannot connect to %s: out of memory", target.description.c_str());
        return false;
    }
    // libpq's loop: wait for what the last poll asked for, starting as if it had asked to write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    // The status is tested before the first wait because a connection can be bad from the start,
    // for example when the URL does not parse.
    while (PQstatus(connection_) != CONNECTION_BAD && state != PGRES_POLLING_OK &&
           state != PGRES_POLLING_FAILED) {
        if (!waitFor(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
            logFormat("postgresql: cannot connect to %s: no answer by the deadline",
                      target.description.c_str());
            close();
            return false;
        }
        state = PQconnectPoll(connection_);
    }
    if (PQstatus(connection_) == CONNECTION_OK) {
        // From here on a send may leave part of a statement in libpq's buffer, which is why
        // collect flushes first.
        PQsetnonblocking(connection_, 1);
        lastUsed_ = Clock::now();
        return true;
    }
    // The message belongs to the connection, so it is scrubbed and logged before close frees it.
    logFormat("postgresql: cannot connect to %s: %s", target.description.c_str(),
              target.scrubber.scrub(PQerrorMessage(connection_)).c_str());
    close();
    return false;
}

bool PostgresConnection::waitFor(short events, Clock::time_point deadline) const {
    for (;;) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms; cut to 0 it would count as passed.
        // The time left is worked out anew after an interrupted poll, so signals do not extend the
        // deadline.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // The socket is asked for on each call because libpq may change it while connecting, as
        // when it moves on to another address.
        pollfd socket{PQsocket(connection_), events, 0};
        const int ready = ::poll(&socket, 1, static_cast<int>(left.count()));
        // Poll also reports errors and hang-ups as ready; the libpq call that follows the wait
        // finds out which it was.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

PostgresConnection::Result PostgresConnection::run(const char* what, const Statement& statement,
                                                   Clock::time_point deadline) {
    if (connection_ == nullptr) return nullptr;
    // The null parameter types leave it to the database to infer them, and the final 1 asks for
    // binary results.
    if (!PQsendQueryParams(connection_, statement.sql, statement.count, nullptr, statement.values,
                           statement.lengths, statement.formats, 1)) {
        return lost(what);
    }
    return collect(what, statement.expected, deadline);
}

PostgresConnection::Result PostgresConnection::runScript(const char* what, const char* sql,
                                                         Clock::time_point deadline) {
    if (connection_ == nullptr) return nullptr;
    // Unlike the parameterised call, PQsendQuery accepts several statements in one string. The
    // last one must return no rows, since collect is told to expect PGRES_COMMAND_OK.
    if (!PQsendQuery(connection_, sql)) return lost(what);
    return collect(what, PGRES_COMMAND_OK, deadline);
}

PostgresConnection::Result PostgresConnection::collect(const char* what, ExecStatusType expected,
                                                       Clock::time_point deadline) {
    // A large statement may not fit the socket's buffer: send the rest as the database reads.
    for (;;) {
        const int flushed = PQflush(connection_);
        if (flushed == 0) break;
        if (flushed < 0) return lost(what);
        // Reading matters here too: a database blocked on sending its own output may stop taking
        // input, and then neither side would move.
        if (!waitFor(POLLIN | POLLOUT, deadline)) return missedDeadline(what);
        if (!PQconsumeInput(connection_)) return lost(what);
    }
    // Every result up to the end of the answer; the first failure, or else the last result, counts.
    Result kept;
    for (;;) {
        while (PQisBusy(connection_)) {
            if (!waitFor(POLLIN, deadline)) return missedDeadline(what);
            if (!PQconsumeInput(connection_)) return lost(what);
        }
        // Results are read until null even after a failure, because libpq refuses a new statement
        // while an answer is unfinished.
        Result next(PQgetResult(connection_));
        if (!next) break;
        // A success followed by an error keeps the error, and nothing after that replaces it; two
        // successes keep the second.
        if (!kept || succeeded(kept.get())) kept = std::move(next);
    }
    if (PQstatus(connection_) != CONNECTION_OK) return lost(what);
    lastUsed_ = Clock::now();
    // A result of the wrong kind counts as failed as well, such as a command that returns no rows
    // where PGRES_TUPLES_OK is expected.
    failed_ = !kept || PQresultStatus(kept.get()) != expected;
    if (failed_) {
        logFormat("postgresql: %s failed (SQLSTATE %s)", what, sqlStateOf(kept.get()));
        return nullptr;
    }
    return kept;
}

bool PostgresConnection::fitForReuse(Clock::time_point deadline) {
    if (connection_ == nullptr) return false;
    pollfd socket{PQsocket(connection_), POLLIN, 0};
    // A timeout of 0 only looks and does not wait. A poll error counts as pending too, so that
    // libpq examines the connection.
    const bool pending = ::poll(&socket, 1, 0) != 0;
    if (pending && (!PQconsumeInput(connection_) || PQstatus(connection_) != CONNECTION_OK)) {
        close();
        return false;
    }
    // Input that was read without revealing a loss, such as a notice, still leads to the round
    // trip below.
    if (!pending && !failed_ && Clock::now() - lastUsed_ < kCheckAfterIdle) return true;
    // A success here clears failed_ and renews lastUsed_ through collect, so the next reuse within
    // 30 seconds can skip the check.
    return run("check a pooled connection", {"SELECT 1"}, deadline) != nullptr;
}

PostgresConnection::Result PostgresConnection::missedDeadline(const char* what) {
    logFormat("postgresql: %s: no answer by the deadline; cancelled", what);
    // PQgetCancel needs the open connection, but the request it returns stands alone, so the
    // canceller can send it after close.
    canceller_.cancel(PQgetCancel(connection_));
    close();
    return nullptr;
}

PostgresConnection::Result PostgresConnection::lost(const char* what) {
    logFormat("postgresql: %s: lost the connection", what);
    close();
    return nullptr;
}

void PostgresConnection::close() {
    if (connection_ != nullptr) PQfinish(connection_);
    // Null marks the connection closed and makes a second close harmless, as when the destructor
    // runs after a loss.
    connection_ = nullptr;
}

}  // namespace gameserver
