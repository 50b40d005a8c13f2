/*
 * Keeps players' backups in PostgreSQL over a pool of at most 16 connections. put, get, history
 * and healthy each make a Lease, which borrows a connection through acquire() and hands it back
 * through release(), and send their statement through Lease::run(). A failed connection or
 * statement reaches them as a null result, which they turn into their own failure value. The
 * threads share idle_ and open_ under mutex_; open_ counts idle connections, leased ones and those
 * still being opened.
 */
#include "server/PostgresStore.h"

#include <endian.h>

#include <cstring>
#include <string>

#include "server/ServerLog.h"

namespace gameserver {

namespace {

// Connections per server process; requests beyond it wait for one to come free.
constexpr int kMaxConnections = 16;
// An upload exactly this old no longer counts: with one arriving at 100000 ms, only those stamped
// after 40000 are counted.
constexpr std::int64_t kRateWindowMs = 60 * 1000;

// Sent as one PQexec string, since that call accepts several statements. The advisory lock lasts
// until COMMIT and makes servers that start together run these statements in turn; IF NOT EXISTS
// alone does not stop two sessions from colliding while creating the same object.
constexpr const char* kSchema = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(847001);
CREATE TABLE IF NOT EXISTS players (
  user_id text PRIMARY KEY,
  latest_version bigint NOT NULL);
CREATE TABLE IF NOT EXISTS backups (
  user_id text NOT NULL,
  version bigint NOT NULL,
  received_at_ms bigint NOT NULL,
  size bigint NOT NULL,
  data bytea NOT NULL,
  PRIMARY KEY (user_id, version));
CREATE TABLE IF NOT EXISTS recent_uploads (
  user_id text NOT NULL,
  received_at_ms bigint NOT NULL);
CREATE INDEX IF NOT EXISTS recent_uploads_by_user ON recent_uploads (user_id, received_at_ms);
-- The new version number, or -1 when the player is over the upload limit (nothing stored).
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint,
                                                p_history integer, p_limit integer, p_window bigint)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  next_version bigint;
  recent integer;
BEGIN
  INSERT INTO players (user_id, latest_version) VALUES (p_user, 0) ON CONFLICT (user_id) DO NOTHING;
  -- The row lock serialises uploads for one player across every server process.
  SELECT latest_version + 1 INTO next_version FROM players WHERE user_id = p_user FOR UPDATE;
  SELECT count(*) INTO recent FROM recent_uploads
    WHERE user_id = p_user AND received_at_ms > p_at - p_window;
  IF recent >= p_limit THEN
    RETURN -1;
  END IF;
  UPDATE players SET latest_version = next_version WHERE user_id = p_user;
  INSERT INTO backups (user_id, version, received_at_ms, size, data)
    VALUES (p_user, next_version, p_at, octet_length(p_data), p_data);
  DELETE FROM backups WHERE user_id = p_user AND version <= next_version - p_history;
  INSERT INTO recent_uploads (user_id, received_at_ms) VALUES (p_user, p_at);
  DELETE FROM recent_uploads WHERE user_id = p_user AND received_at_ms <= p_at - p_window;
  RETURN next_version;
END $$;
COMMIT;
)sql";

// libpq's messages end in newlines and may span lines; the log wants one line.
std::string oneLine(const char* message) {
    std::string text = message ? message : "";
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    // Closing newlines are spaces by now, so this drops them: "a\nb\n" ends as "a b".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Binary bigints arrive as eight bytes in network order, and memcpy avoids relying on the buffer's
// alignment. The column must be a non-null bigint, because eight bytes are read whatever its real
// length.
std::int64_t binaryInt64(const PGresult* result, int row, int column) {
    std::uint64_t bigEndian = 0;
    std::memcpy(&bigEndian, PQgetvalue(result, row, column), sizeof bigEndian);
    return static_cast<std::int64_t>(be64toh(bigEndian));
}

// Relies on version, received_at_ms and size being the first three columns, in that order, in the
// statements of get() and history().
VersionInfo versionAt(const PGresult* result, int row) {
    return {binaryInt64(result, row, 0), binaryInt64(result, row, 1), binaryInt64(result, row, 2)};
}

}  // namespace

// Construction can block in acquire() and can end with a null connection; run() then returns null
// and release() does nothing, so callers need only test the result. Copying is barred because two
// copies would release one connection twice. A thread holding one Lease should not make another:
// if every connection were held that way, all would wait on each other.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store), connection_(store.acquire()) {}
    ~Lease() { store_.release(connection_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return connection_; }

    // Runs one parameterised statement with every result in binary form. Null, logged, on failure.
    Result run(const char* what, const char* sql, int count, const char* const* values, const int* lengths,
               const int* formats, ExecStatusType expected = PGRES_TUPLES_OK) {
        if (connection_ == nullptr) return nullptr;
        // The final 1 asks for binary results, which binaryInt64() and the data copy in get()
        // depend on. The null type array leaves the parameter types to the casts in the SQL.
        Result result(PQexecParams(connection_, sql, count, nullptr, values, lengths, formats, 1));
        if (!result || PQresultStatus(result.get()) != expected) {
            logFormat("postgresql: %s: %s", what, oneLine(PQerrorMessage(connection_)).c_str());
            return nullptr;
        }
        return result;
    }

private:
    PostgresStore& store_;
    PGconn* connection_;
};

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, const StoreLimits& limits) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(url, limits));
    PGconn* connection = store->connect();
    if (connection == nullptr) return nullptr;
    Result result(PQexec(connection, kSchema));
    const bool created = result && PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    if (!created)
        logFormat("postgresql: cannot create the schema: %s", oneLine(PQerrorMessage(connection)).c_str());
    {
        // This connection came straight from connect(), not acquire(), so it has to be counted
        // before release() pools it or lowers open_ for it.
        std::lock_guard lock(store->mutex_);
        ++store->open_;
    }
    // Released even when the schema failed, so that the pool owns the connection and the store's
    // destructor closes it.
    store->release(connection);
    if (!created) return nullptr;
    return store;
}

PostgresStore::PostgresStore(std::string url, const StoreLimits& limits)
    : url_(std::move(url)), limits_(limits) {}

// Closes idle connections only, so every Lease must be gone before the store is.
PostgresStore::~PostgresStore() {
    for (PGconn* connection : idle_)
        PQfinish(connection);
}

PGconn* PostgresStore::connect() {
    // A bounded wait for an unreachable database unless the URL says otherwise: keywords before
    // "dbname" are overridden by what the expanded URL sets.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", url_.c_str(), nullptr};
    // The last argument makes libpq read the URL given as dbname as a whole connection string.
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection) != CONNECTION_OK) {
        logFormat("postgresql: cannot connect: %s", oneLine(PQerrorMessage(connection)).c_str());
        // A failed attempt still yields a connection object, which holds the error message and
        // must be freed.
        PQfinish(connection);
        return nullptr;
    }
    // A stalled database fails requests after a while instead of holding request threads forever.
    Result timeout(PQexec(connection, "SET statement_timeout = 10000"));
    if (!timeout || PQresultStatus(timeout.get()) != PGRES_COMMAND_OK) {
        logFormat("postgresql: cannot set a statement timeout: %s",
                  oneLine(PQerrorMessage(connection)).c_str());
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

// Prefers an idle connection. Otherwise it reserves a slot by raising open_ before unlocking, then
// connects outside the lock so that a slow connect does not hold up other threads. With 15 open
// and none idle, the first of two callers makes it 16 and the second waits.
PGconn* PostgresStore::acquire() {
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < kMaxConnections; });
        if (!idle_.empty()) {
            PGconn* connection = idle_.back();
            idle_.pop_back();
            return connection;
        }
        ++open_;
    }
    PGconn* connection = connect();
    if (connection == nullptr) {
        // Gives the reserved slot back and wakes a waiter to try in its turn; otherwise failed
        // attempts would use up the 16 slots for good.
        std::lock_guard lock(mutex_);
        --open_;
        available_.notify_one();
    }
    return connection;
}

void PostgresStore::release(PGconn* connection) {
    // acquire() has already given back the slot of a failed connection, so open_ must not drop a
    // second time.
    if (connection == nullptr) return;
    // A connection the server dropped is closed here and reopened on demand later.
    if (PQstatus(connection) != CONNECTION_OK) {
        PQfinish(connection);
        connection = nullptr;
    }
    std::lock_guard lock(mutex_);
    if (connection != nullptr) {
        idle_.push_back(connection);
    } else {
        --open_;
    }
    // Either outcome can satisfy a waiter: an idle connection to take, or a free slot to open one
    // in.
    available_.notify_one();
}

PutResult PostgresStore::put(const std::string& userId, const std::string& data, std::int64_t receivedAtMs) {
    Lease lease(*this);
    const std::string at = std::to_string(receivedAtMs);
    const std::string history = std::to_string(limits_.history);
    const std::string limit = std::to_string(limits_.uploadsPerMinute);
    const std::string window = std::to_string(kRateWindowMs);
    const char* values[] = {userId.c_str(),  data.data(),   at.c_str(),
                            history.c_str(), limit.c_str(), window.c_str()};
    // libpq ignores the lengths of text parameters; the binary data needs its own because it may
    // contain zero bytes.
    const int lengths[] = {0, static_cast<int>(data.size()), 0, 0, 0, 0};
    const int formats[] = {0, 1, 0, 0, 0, 0};
    // The function inserts a missing player row first, so that even a first upload has a row to
    // lock. A refused upload changes neither latest_version nor recent_uploads, so it uses up no
    // number and does not count towards the limit. With a history of 20, storing version 25
    // deletes versions up to 5 and keeps 6 to 25.
    Result result = lease.run("store a backup",
                              "SELECT brickmoor_put_backup($1::text, $2::bytea, $3::bigint, $4::integer, "
                              "$5::integer, $6::bigint)",
                              6, values, lengths, formats);
    if (!result || PQntuples(result.get()) != 1) return {StoreStatus::Unavailable, 0};
    const std::int64_t version = binaryInt64(result.get(), 0, 0);
    // Stored versions start at 1, so a negative number can only be the function's answer for the
    // upload limit.
    if (version < 0) return {StoreStatus::RateLimited, 0};
    return {StoreStatus::Ok, version};
}

// Version 0 asks for the newest backup; it cannot clash with a real one, as numbering starts at 1.
GetResult PostgresStore::get(const std::string& userId, std::int64_t version) {
    GetResult got;
    Lease lease(*this);
    const std::string versionText = std::to_string(version);
    const char* values[] = {userId.c_str(), versionText.c_str()};
    Result result =
        version == 0
            ? lease.run("read a backup",
                        "SELECT version, received_at_ms, size, data FROM backups WHERE user_id = $1::text "
                        "ORDER BY version DESC LIMIT 1",
                        1, values, nullptr, nullptr)
            : lease.run("read a backup",
                        "SELECT version, received_at_ms, size, data FROM backups WHERE user_id = $1::text "
                        "AND version = $2::bigint",
                        2, values, nullptr, nullptr);
    if (!result) return got;
    if (PQntuples(result.get()) == 0) {
        got.status = StoreStatus::NotFound;
        return got;
    }
    got.status = StoreStatus::Ok;
    got.info = versionAt(result.get(), 0);
    // Copied by length, as the bytes may include zeros, and before result frees its buffer.
    got.data.assign(PQgetvalue(result.get(), 0, 3),
                    static_cast<std::size_t>(PQgetlength(result.get(), 0, 3)));
    return got;
}

HistoryResult PostgresStore::history(const std::string& userId) {
    HistoryResult listed;
    Lease lease(*this);
    const char* values[] = {userId.c_str()};
    Result result = lease.run(
        "read a history",
        "SELECT version, received_at_ms, size FROM backups WHERE user_id = $1::text ORDER BY version", 1,
        values, nullptr, nullptr);
    if (!result) return listed;
    const int rows = PQntuples(result.get());
    for (int row = 0; row < rows; ++row)
        listed.versions.push_back(versionAt(result.get(), row));
    // A player never seen and one without backups look the same here.
    listed.status = rows == 0 ? StoreStatus::NotFound : StoreStatus::Ok;
    return listed;
}

// Borrows from the same pool as the requests, so it waits while all connections are in use.
bool PostgresStore::healthy() {
    Lease lease(*this);
    return lease.run("health check", "SELECT 1", 0, nullptr, nullptr, nullptr) != nullptr;
}

}  // namespace gameserver
