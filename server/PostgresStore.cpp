#include "server/PostgresStore.h"

#include <endian.h>

#include <cstring>
#include <string>

#include "server/DatabaseUrl.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Connections per server process; requests beyond it wait for one to come free, until their deadline.
constexpr int kMaxConnections = 16;
// Waiting for a pooled connection, checking it or opening one.
constexpr milliseconds kAcquireDeadline = seconds(5);
// One statement, sent and answered; the database is told the same, so it ends what the server gave up.
constexpr milliseconds kStatementDeadline = seconds(5);
// /health, all of it: a load balancer wants a quick answer.
constexpr milliseconds kHealthDeadline = seconds(2);
// At start: connecting, then creating or updating the schema (which may wait for another instance).
constexpr milliseconds kStartConnectDeadline = seconds(10);
constexpr milliseconds kSchemaDeadline = seconds(30);
constexpr std::int64_t kRateWindowMs = 60 * 1000;

constexpr const char* kSchema = R"sql(
BEGIN;
-- Bounded by the start's deadline instead: indexing an older database's rows may take a while.
SET LOCAL statement_timeout = 0;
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
CREATE INDEX IF NOT EXISTS recent_uploads_by_time ON recent_uploads (received_at_ms);
ALTER TABLE players ADD COLUMN IF NOT EXISTS key_digest bytea;
-- The new version number, or -1 when the player is over the upload limit, or -2 when the id is owned
-- by a key whose digest is not p_key (nothing stored either way). The first upload with a key makes
-- the id its key's. The digests are compared, never the keys, so how long the comparison takes says
-- nothing about the key. The limit counts by the database's clock, the one clock all instances share
-- (p_at, the instance's, is only the time shown for the backup). Replaced on every start, which brings
-- an older database up to date.
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint,
                                                p_history integer, p_limit integer, p_window bigint,
                                                p_key bytea)
RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE
  next_version bigint;
  kept_key bytea;
  recent integer;
  now_ms bigint := (extract(epoch FROM now()) * 1000)::bigint;
BEGIN
  INSERT INTO players (user_id, latest_version) VALUES (p_user, 0) ON CONFLICT (user_id) DO NOTHING;
  -- The row lock serialises uploads for one player across every server process.
  SELECT latest_version + 1, key_digest INTO next_version, kept_key FROM players
    WHERE user_id = p_user FOR UPDATE;
  IF kept_key IS NOT NULL AND kept_key IS DISTINCT FROM p_key THEN
    RETURN -2;
  END IF;
  SELECT count(*) INTO recent FROM recent_uploads
    WHERE user_id = p_user AND received_at_ms > now_ms - p_window;
  IF recent >= p_limit THEN
    RETURN -1;
  END IF;
  UPDATE players SET latest_version = next_version, key_digest = coalesce(kept_key, p_key)
    WHERE user_id = p_user;
  INSERT INTO backups (user_id, version, received_at_ms, size, data)
    VALUES (p_user, next_version, p_at, octet_length(p_data), p_data);
  -- Kept: the newest p_history, and the first to arrive in each of the last 24 hours and of the last
  -- 30 days before p_at (keptInHistory, BackupStore.cpp).
  DELETE FROM backups WHERE user_id = p_user AND version <= next_version - p_history
    AND version NOT IN (
      SELECT min(version) FROM backups
        WHERE user_id = p_user AND received_at_ms / 3600000 > p_at / 3600000 - 24
        GROUP BY received_at_ms / 3600000
      UNION ALL
      SELECT min(version) FROM backups
        WHERE user_id = p_user AND received_at_ms / 86400000 > p_at / 86400000 - 30
        GROUP BY received_at_ms / 86400000);
  INSERT INTO recent_uploads (user_id, received_at_ms) VALUES (p_user, now_ms);
  -- Expired rows go: this player's, and a batch of up to 100 of anyone's, so that players who stopped
  -- uploading leave none behind. Rows another upload is already removing are skipped, not waited for.
  DELETE FROM recent_uploads WHERE ctid = ANY (ARRAY(
    SELECT ctid FROM recent_uploads WHERE user_id = p_user AND received_at_ms <= now_ms - p_window
    FOR UPDATE SKIP LOCKED));
  DELETE FROM recent_uploads WHERE ctid = ANY (ARRAY(
    SELECT ctid FROM recent_uploads WHERE received_at_ms <= now_ms - p_window
    ORDER BY received_at_ms LIMIT 100 FOR UPDATE SKIP LOCKED));
  RETURN next_version;
END $$;
-- What instances not yet restarted call: an upload without a key, so they too refuse one for an
-- owned id (they answer it as over the limit).
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint,
                                                p_history integer, p_limit integer, p_window bigint)
RETURNS bigint LANGUAGE sql AS $$
  SELECT brickmoor_put_backup(p_user, p_data, p_at, p_history, p_limit, p_window, NULL::bytea)
$$;
COMMIT;
)sql";

std::int64_t binaryInt64(const PGresult* result, int row, int column) {
    std::uint64_t bigEndian = 0;
    std::memcpy(&bigEndian, PQgetvalue(result, row, column), sizeof bigEndian);
    return static_cast<std::int64_t>(be64toh(bigEndian));
}

VersionInfo versionAt(const PGresult* result, int row) {
    return {binaryInt64(result, row, 0), binaryInt64(result, row, 1), binaryInt64(result, row, 2)};
}

// Whether libpq can read the URL at all; its own message would quote the part it cannot.
bool readableUrl(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    const bool readable = options != nullptr;
    PQfreemem(error);
    PQconninfoFree(options);
    return readable;
}

}  // namespace

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, const StoreLimits& limits) {
    if (!readableUrl(url)) {
        logFormat("postgresql: cannot read the URL of %s (malformed, or an option libpq does not know)",
                  describeDatabaseUrl(url).c_str());
        return nullptr;
    }
    std::unique_ptr<PostgresStore> store(new PostgresStore(url, limits));
    PostgresPool::Lease lease = store->pool_.acquire(Clock::now() + kStartConnectDeadline);
    if (!lease || !lease->runScript("create the schema", kSchema, Clock::now() + kSchemaDeadline))
        return nullptr;
    return store;
}

PostgresStore::PostgresStore(const std::string& url, const StoreLimits& limits)
    : limits_(limits), pool_(url, kMaxConnections, kStatementDeadline) {}

PostgresStore::Result PostgresStore::run(const char* what, const Statement& statement) {
    PostgresPool::Lease lease = pool_.acquire(Clock::now() + kAcquireDeadline);
    if (!lease) return nullptr;
    return lease->run(what, statement, Clock::now() + kStatementDeadline);
}

PutResult PostgresStore::put(const std::string& userId, const std::string& data, const std::string& keyDigest,
                             std::int64_t receivedAtMs) {
    const std::string at = std::to_string(receivedAtMs);
    const std::string history = std::to_string(limits_.history);
    const std::string limit = std::to_string(limits_.uploadsPerMinute);
    const std::string window = std::to_string(kRateWindowMs);
    // No key: NULL.
    const char* key = keyDigest.empty() ? nullptr : keyDigest.data();
    const char* values[] = {userId.c_str(), data.data(),    at.c_str(), history.c_str(),
                            limit.c_str(),  window.c_str(), key};
    const int lengths[] = {0, static_cast<int>(data.size()), 0, 0, 0, 0, static_cast<int>(keyDigest.size())};
    const int formats[] = {0, 1, 0, 0, 0, 0, 1};
    Result result =
        run("store a backup", {"SELECT brickmoor_put_backup($1::text, $2::bytea, $3::bigint, $4::integer, "
                               "$5::integer, $6::bigint, $7::bytea)",
                               7, values, lengths, formats});
    if (!result || PQntuples(result.get()) != 1) return {StoreStatus::Unavailable, 0};
    const std::int64_t version = binaryInt64(result.get(), 0, 0);
    if (version == -2) return {StoreStatus::WrongKey, 0};
    if (version < 0) return {StoreStatus::RateLimited, 0};
    return {StoreStatus::Ok, version};
}

GetResult PostgresStore::get(const std::string& userId, std::int64_t version) {
    GetResult got;
    const std::string versionText = std::to_string(version);
    const char* values[] = {userId.c_str(), versionText.c_str()};
    Result result = version == 0
                        ? run("read a backup", {"SELECT version, received_at_ms, size, data FROM backups "
                                                "WHERE user_id = $1::text ORDER BY version DESC LIMIT 1",
                                                1, values})
                        : run("read a backup", {"SELECT version, received_at_ms, size, data FROM backups "
                                                "WHERE user_id = $1::text AND version = $2::bigint",
                                                2, values});
    if (!result) return got;
    if (PQntuples(result.get()) == 0) {
        got.status = StoreStatus::NotFound;
        return got;
    }
    got.status = StoreStatus::Ok;
    got.info = versionAt(result.get(), 0);
    got.data.assign(PQgetvalue(result.get(), 0, 3),
                    static_cast<std::size_t>(PQgetlength(result.get(), 0, 3)));
    return got;
}

HistoryResult PostgresStore::history(const std::string& userId) {
    HistoryResult listed;
    const char* values[] = {userId.c_str()};
    Result result =
        run("read a history", {"SELECT version, received_at_ms, size FROM backups WHERE user_id = $1::text "
                               "ORDER BY version",
                               1, values});
    if (!result) return listed;
    const int rows = PQntuples(result.get());
    for (int row = 0; row < rows; ++row)
        listed.versions.push_back(versionAt(result.get(), row));
    listed.status = rows == 0 ? StoreStatus::NotFound : StoreStatus::Ok;
    return listed;
}

bool PostgresStore::healthy() {
    const Clock::time_point deadline = Clock::now() + kHealthDeadline;
    PostgresPool::Lease lease = pool_.acquire(deadline);
    return lease && lease->run("health check", {"SELECT 1"}, deadline) != nullptr;
}

}  // namespace gameserver
