/*
 * Keeps backups and restore codes in PostgreSQL, leaving to the database the decisions that
 * several server processes must agree on. open() checks the URL, connects and runs the schema
 * script, which also installs the stored functions that put() and issueRestoreCode() call. The
 * requests go through run(), which leases a pooled connection for one statement, and the helpers
 * at the top turn binary result columns into the store's types. Negative numbers from the stored
 * functions are outcomes, so those codes and the C++ that decodes them must change together.
 */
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
// Passed to the upload function as p_window, the span over which uploadsPerMinute is counted, so
// the two belong together: changing one alone changes what the limit means.
constexpr std::int64_t kRateWindowMs = 60 * 1000;

// Runs as one transaction at each start. The advisory lock lasts until COMMIT, so instances
// starting together take turns, and IF NOT EXISTS and OR REPLACE let the script run again over its
// own result. A player's row starts at version 0, so the first stored upload is 1. With p_history
// 10 and new version 25, versions up to 15 may be pruned. The hour and day tests compare
// whole-number quotients: a p_at in hour 100 keeps the first backup of each of the hours 77 to
// 100.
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
-- The goods document beside the progress one; backups from before it have none.
ALTER TABLE backups ADD COLUMN IF NOT EXISTS goods bytea NOT NULL DEFAULT ''::bytea;
-- Restore codes by their digest, each serving one version; served_at_ms NULL while unused. Their times
-- are the issuing instance's clock, whose drift matters nothing beside a day.
CREATE TABLE IF NOT EXISTS restore_codes (
  code_digest bytea PRIMARY KEY,
  user_id text NOT NULL,
  version bigint NOT NULL,
  issued_at_ms bigint NOT NULL,
  expires_at_ms bigint NOT NULL,
  served_at_ms bigint,
  by_operator boolean NOT NULL);
CREATE INDEX IF NOT EXISTS restore_codes_by_player ON restore_codes (user_id, issued_at_ms);
CREATE INDEX IF NOT EXISTS restore_codes_by_expiry ON restore_codes (expires_at_ms);
-- The new version number, or -1 when the player is over the upload limit, or -2 when the id is owned
-- by a key whose digest is not p_key (nothing stored either way). The first upload with a key makes
-- the id its key's. The digests are compared, never the keys, so how long the comparison takes says
-- nothing about the key. The limit counts by the database's clock, the one clock all instances share
-- (p_at, the instance's, is only the time shown for the backup). Replaced on every start, which brings
-- an older database up to date.
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_goods bytea, p_at bigint,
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
  INSERT INTO backups (user_id, version, received_at_ms, size, data, goods)
    VALUES (p_user, next_version, p_at, octet_length(p_data), p_data, p_goods);
  -- Kept: the newest p_history, the first to arrive in each of the last 24 hours and of the last 30
  -- days before p_at (keptInHistory, BackupStore.cpp), and those a live restore code serves.
  DELETE FROM backups WHERE user_id = p_user AND version <= next_version - p_history
    AND version NOT IN (
      SELECT min(version) FROM backups
        WHERE user_id = p_user AND received_at_ms / 3600000 > p_at / 3600000 - 24
        GROUP BY received_at_ms / 3600000
      UNION ALL
      SELECT min(version) FROM backups
        WHERE user_id = p_user AND received_at_ms / 86400000 > p_at / 86400000 - 30
        GROUP BY received_at_ms / 86400000
      UNION ALL
      SELECT version FROM restore_codes
        WHERE user_id = p_user AND served_at_ms IS NULL AND expires_at_ms > p_at);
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
-- What instances not yet restarted call: an upload without goods, and from the oldest ones without
-- a key, so they too refuse one for an owned id (they answer it as over the limit).
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint,
                                                p_history integer, p_limit integer, p_window bigint,
                                                p_key bytea)
RETURNS bigint LANGUAGE sql AS $$
  SELECT brickmoor_put_backup(p_user, p_data, ''::bytea, p_at, p_history, p_limit, p_window, p_key)
$$;
CREATE OR REPLACE FUNCTION brickmoor_put_backup(p_user text, p_data bytea, p_at bigint,
                                                p_history integer, p_limit integer, p_window bigint)
RETURNS bigint LANGUAGE sql AS $$
  SELECT brickmoor_put_backup(p_user, p_data, ''::bytea, p_at, p_history, p_limit, p_window, NULL::bytea)
$$;
-- Records a restore code for p_version (0: the newest) of p_user's kept backups. outcome: the version
-- it serves, or -1 when a player's request is over p_limit codes in p_window (detail: milliseconds
-- until the oldest leaves it), -2 when the id is owned by another key, -3 when there is no such
-- version, -4 when a code on record has the same digest. The player's row lock serialises requests
-- for one id across every server process, so the limit cannot slip. Records expired p_keep before
-- go, up to 100 a call.
CREATE OR REPLACE FUNCTION brickmoor_issue_restore_code(p_user text, p_key bytea, p_code bytea,
                                                        p_version bigint, p_at bigint, p_by_operator boolean,
                                                        p_limit integer, p_window bigint, p_valid bigint,
                                                        p_keep bigint)
RETURNS TABLE (outcome bigint, detail bigint) LANGUAGE plpgsql AS $$
DECLARE
  kept_key bytea;
  chosen bigint;
  issued integer;
  oldest bigint;
BEGIN
  SELECT key_digest INTO kept_key FROM players WHERE user_id = p_user FOR UPDATE;
  IF NOT FOUND THEN
    RETURN QUERY SELECT -3::bigint, 0::bigint;
    RETURN;
  END IF;
  IF p_version = 0 THEN
    SELECT max(version) INTO chosen FROM backups WHERE user_id = p_user;
  ELSE
    SELECT version INTO chosen FROM backups WHERE user_id = p_user AND version = p_version;
  END IF;
  IF chosen IS NULL THEN
    RETURN QUERY SELECT -3::bigint, 0::bigint;
    RETURN;
  END IF;
  IF NOT p_by_operator AND kept_key IS NOT NULL AND kept_key IS DISTINCT FROM p_key THEN
    RETURN QUERY SELECT -2::bigint, 0::bigint;
    RETURN;
  END IF;
  IF NOT p_by_operator THEN
    SELECT count(*), min(issued_at_ms) INTO issued, oldest FROM restore_codes
      WHERE user_id = p_user AND NOT by_operator AND issued_at_ms > p_at - p_window;
    IF issued >= p_limit THEN
      RETURN QUERY SELECT -1::bigint, oldest + p_window - p_at;
      RETURN;
    END IF;
  END IF;
  DELETE FROM restore_codes WHERE ctid = ANY (ARRAY(
    SELECT ctid FROM restore_codes WHERE expires_at_ms <= p_at - p_keep
    ORDER BY expires_at_ms LIMIT 100 FOR UPDATE SKIP LOCKED));
  INSERT INTO restore_codes (code_digest, user_id, version, issued_at_ms, expires_at_ms, by_operator)
    VALUES (p_code, p_user, chosen, p_at, p_at + p_valid, p_by_operator)
    ON CONFLICT (code_digest) DO NOTHING;
  IF NOT FOUND THEN
    RETURN QUERY SELECT -4::bigint, 0::bigint;
    RETURN;
  END IF;
  RETURN QUERY SELECT chosen, 0::bigint;
END $$;
COMMIT;
)sql";

// Reads a bigint sent in binary, which is eight bytes with the highest first: seven zero bytes and
// then 5 give 5. memcpy is used because the value's address need not be aligned for a 64-bit read.
// The column must be a non-null bigint, as the copy takes eight bytes without looking at the
// length; the queries cast or coalesce where needed.
std::int64_t binaryInt64(const PGresult* result, int row, int column) {
    std::uint64_t bigEndian = 0;
    std::memcpy(&bigEndian, PQgetvalue(result, row, column), sizeof bigEndian);
    return static_cast<std::int64_t>(be64toh(bigEndian));
}

// Relies on column order: a query whose rows come here must select version, received_at_ms and
// size first, in that order.
VersionInfo versionAt(const PGresult* result, int row) {
    return {binaryInt64(result, row, 0), binaryInt64(result, row, 1), binaryInt64(result, row, 2)};
}

// The length comes from libpq because bytea may hold zero bytes, at which a plain C string would
// end early.
std::string bytesAt(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column),
                       static_cast<std::size_t>(PQgetlength(result, row, column)));
}

// The backup of a result of (version, received_at_ms, size, data, goods): NotFound for no row,
// Unavailable for no result.
GetResult backupIn(const PostgresConnection::Result& result) {
    GetResult got;
    if (!result) return got;
    got.status = StoreStatus::NotFound;
    if (PQntuples(result.get()) == 0) return got;
    got.status = StoreStatus::Ok;
    got.info = versionAt(result.get(), 0);
    got.data = bytesAt(result.get(), 0, 3);
    got.goods = bytesAt(result.get(), 0, 4);
    return got;
}

// Whether libpq can read the URL at all; its own message would quote the part it cannot.
bool readableUrl(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    // Null means that parsing failed. Both frees below accept null, so success and failure share
    // the same cleanup.
    const bool readable = options != nullptr;
    PQfreemem(error);
    PQconninfoFree(options);
    return readable;
}

}  // namespace

// The URL is tested before the pool is built, so a malformed one gets its own log line at once
// instead of failing as a connection attempt.
std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, const StoreLimits& limits) {
    if (!readableUrl(url)) {
        logFormat("postgresql: cannot read the URL of %s (malformed, or an option libpq does not know)",
                  describeDatabaseUrl(url).c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<PostgresStore> store(new PostgresStore(url, limits));
    // The new pool is empty, so this acquire opens the first connection. The lease is declared
    // after the store and therefore ends before it on the failure path, giving its connection back
    // while the pool still exists.
    PostgresPool::Lease lease = store->pool_.acquire(Clock::now() + kStartConnectDeadline);
    // The schema's time starts once the connection is there, so a start may take up to about 10 +
    // 30 seconds before it fails.
    if (!lease || !lease->runScript("create the schema", kSchema, Clock::now() + kSchemaDeadline))
        return nullptr;
    return store;
}

PostgresStore::PostgresStore(const std::string& url, const StoreLimits& limits)
    : limits_(limits), pool_(url, kMaxConnections, kStatementDeadline) {}

// The statement's deadline is set after the lease is obtained, so a slow wait for a connection
// does not shorten it; together the two may take about 10 seconds. The connection goes back to the
// pool on return, while the result, which libpq keeps apart from its connection, stays valid for
// the caller.
PostgresStore::Result PostgresStore::run(const char* what, const Statement& statement) {
    PostgresPool::Lease lease = pool_.acquire(Clock::now() + kAcquireDeadline);
    if (!lease) return nullptr;
    return lease->run(what, statement, Clock::now() + kStatementDeadline);
}

// Sends the upload as one function call, so the key check, the limit, the numbering and the
// pruning commit or fail together. The numbers are turned into named strings first because the
// parameter array holds bare pointers, which must stay valid until run() returns.
PutResult PostgresStore::put(const std::string& userId, const std::string& data, const std::string& goods,
                             const std::string& keyDigest, std::int64_t receivedAtMs) {
    const std::string at = std::to_string(receivedAtMs);
    const std::string history = std::to_string(limits_.history);
    const std::string limit = std::to_string(limits_.uploadsPerMinute);
    const std::string window = std::to_string(kRateWindowMs);
    // No key: NULL.
    const char* key = keyDigest.empty() ? nullptr : keyDigest.data();
    // This array, the lengths and the formats run in parallel, and position 0 is $1. A new
    // parameter needs an entry in each, at the same place, and a higher count in the statement.
    const char* values[] = {userId.c_str(),  data.data(),   goods.data(),   at.c_str(),
                            history.c_str(), limit.c_str(), window.c_str(), key};
    // libpq reads a length only for a binary parameter, so the text ones carry 0. Format 1 marks
    // data, goods and the key digest as binary, which spares them any escaping.
    const int lengths[] = {0, static_cast<int>(data.size()),     static_cast<int>(goods.size()), 0, 0, 0,
                           0, static_cast<int>(keyDigest.size())};
    const int formats[] = {0, 1, 1, 0, 0, 0, 0, 1};
    Result result =
        run("store a backup",
            {"SELECT brickmoor_put_backup($1::text, $2::bytea, $3::bytea, $4::bigint, $5::integer, "
             "$6::integer, $7::bigint, $8::bytea)",
             8, values, lengths, formats});
    if (!result || PQntuples(result.get()) != 1) return {StoreStatus::Unavailable, 0};
    const std::int64_t version = binaryInt64(result.get(), 0, 0);
    // Tested before the general negative case, which would otherwise report a wrong key as a
    // reached rate limit.
    if (version == -2) return {StoreStatus::WrongKey, 0};
    if (version < 0) return {StoreStatus::RateLimited, 0};
    return {StoreStatus::Ok, version};
}

// Version 0 asks for the newest backup; it cannot clash with a stored one, since numbering starts
// at 1. That query has a single parameter, so the count of 1 makes libpq leave the second array
// entry unread. An unknown player and a pruned version both end as NotFound.
GetResult PostgresStore::get(const std::string& userId, std::int64_t version) {
    GetResult got;
    const std::string versionText = std::to_string(version);
    const char* values[] = {userId.c_str(), versionText.c_str()};
    Result result =
        version == 0 ? run("read a backup", {"SELECT version, received_at_ms, size, data, goods FROM backups "
                                             "WHERE user_id = $1::text ORDER BY version DESC LIMIT 1",
                                             1, values})
                     : run("read a backup", {"SELECT version, received_at_ms, size, data, goods FROM backups "
                                             "WHERE user_id = $1::text AND version = $2::bigint",
                                             2, values});
    return backupIn(result);
}

// Lists the backups by rising version and the restore codes by time of issue. These are two
// separate statements, not one snapshot, so a code issued between them may name a version that the
// list does not have yet.
HistoryResult PostgresStore::history(const std::string& userId) {
    HistoryResult listed;
    const char* values[] = {userId.c_str()};
    Result result =
        run("read a history", {"SELECT version, received_at_ms, size FROM backups WHERE user_id = $1::text "
                               "ORDER BY version",
                               1, values});
    if (!result) return listed;
    const int rows = PQntuples(result.get());
    if (rows == 0) {
        listed.status = StoreStatus::NotFound;
        return listed;
    }
    // The row reader handles non-null bigints only, so an unused code's NULL served time becomes
    // 0. The boolean goes through integer because PostgreSQL has no direct cast from boolean to
    // bigint.
    Result restores = run("read the restore codes",
                          {"SELECT version, issued_at_ms, expires_at_ms, coalesce(served_at_ms, 0), "
                           "by_operator::integer::bigint FROM restore_codes WHERE user_id = $1::text "
                           "ORDER BY issued_at_ms",
                           1, values});
    // Returning before the lists are filled means a failed second read gives no versions, rather
    // than a history that seems to have no codes.
    if (!restores) return listed;
    for (int row = 0; row < rows; ++row)
        listed.versions.push_back(versionAt(result.get(), row));
    for (int row = 0; row < PQntuples(restores.get()); ++row) {
        const PGresult* at = restores.get();
        listed.restores.push_back({binaryInt64(at, row, 0), binaryInt64(at, row, 1), binaryInt64(at, row, 2),
                                   binaryInt64(at, row, 3), binaryInt64(at, row, 4) != 0});
    }
    listed.status = StoreStatus::Ok;
    return listed;
}

// The stored function locks the player's row, as an upload does, so the chosen version cannot be
// pruned between its lookup and the recording of the code. It looks for the version before it
// compares keys, so an absent version is NotFound whatever the key. An operator's request skips
// both the key check and the limit.
IssueResult PostgresStore::issueRestoreCode(const CodeIssue& issue) {
    const std::string version = std::to_string(issue.version);
    const std::string at = std::to_string(issue.issuedAtMs);
    const std::string limit = std::to_string(limits_.restoreCodesPerDay);
    const std::string window = std::to_string(kRestoreCodeLimitWindowMs);
    const std::string valid = std::to_string(kRestoreCodeValidMs);
    const std::string keep = std::to_string(kRestoreCodeRecordMs);
    // No key: NULL.
    const char* key = issue.keyDigest.empty() ? nullptr : issue.keyDigest.data();
    const char* values[] = {issue.userId.c_str(),
                            key,
                            issue.codeDigest.data(),
                            version.c_str(),
                            at.c_str(),
                            issue.byOperator ? "true" : "false",
                            limit.c_str(),
                            window.c_str(),
                            valid.c_str(),
                            keep.c_str()};
    // Just the two digests, $2 and $3, are binary and need their sizes; the flag and the numbers
    // travel as text that the casts in the statement convert.
    const int lengths[] = {0,
                           static_cast<int>(issue.keyDigest.size()),
                           static_cast<int>(issue.codeDigest.size()),
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0};
    const int formats[] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    Result result =
        run("issue a restore code",
            {"SELECT outcome, detail FROM brickmoor_issue_restore_code($1::text, $2::bytea, $3::bytea, "
             "$4::bigint, $5::bigint, $6::boolean, $7::integer, $8::bigint, $9::bigint, $10::bigint)",
             10, values, lengths, formats});
    if (!result || PQntuples(result.get()) != 1) return {};
    const std::int64_t outcome = binaryInt64(result.get(), 0, 0);
    switch (outcome) {
        case -1:
            // The second column is the wait in milliseconds. If the oldest counted code was issued
            // at 5000, the window is 1000 and the request comes at 5400, it is 5000 + 1000 - 5400
            // = 600.
            return {StoreStatus::RateLimited, 0, binaryInt64(result.get(), 0, 1)};
        case -2:
            return {StoreStatus::WrongKey, 0, 0};
        case -3:
            return {StoreStatus::NotFound, 0, 0};
        // The insert met an existing row with this digest and recorded nothing, so the earlier
        // code stays as it was.
        case -4:
            return {StoreStatus::CodeTaken, 0, 0};
        // What remains is the version the code serves, which tells a caller that asked for 0 which
        // backup was the newest.
        default:
            return {StoreStatus::Ok, outcome, 0};
    }
}

// Marks the code served and reads its backup together, so a code is used up by the lookup that
// returns the data. An unknown, a used and an expired code alike update no row and come back as
// NotFound. Expiry is strict: a code with expires_at_ms 1000 works at 999 but not at 1000.
GetResult PostgresStore::redeemRestoreCode(const std::string& codeDigest, std::int64_t nowMs) {
    const std::string now = std::to_string(nowMs);
    const char* values[] = {codeDigest.data(), now.c_str()};
    const int lengths[] = {static_cast<int>(codeDigest.size()), 0};
    const int formats[] = {1, 0};
    // One statement: a second lookup of the code waits for the first's row lock, then finds it used.
    Result result =
        run("use a restore code",
            {"WITH used AS (UPDATE restore_codes SET served_at_ms = $2::bigint "
             "WHERE code_digest = $1::bytea AND served_at_ms IS NULL AND expires_at_ms > $2::bigint "
             "RETURNING user_id, version) "
             "SELECT b.version, b.received_at_ms, b.size, b.data, b.goods FROM used "
             "JOIN backups b USING (user_id, version)",
             2, values, lengths, formats});
    return backupIn(result);
}

// One deadline covers both the wait for a connection and the query, unlike run(), which gives each
// its own. A pool whose connections stay busy for the whole 2 seconds therefore counts as
// unhealthy too, even if the database itself answers.
bool PostgresStore::healthy() {
    const Clock::time_point deadline = Clock::now() + kHealthDeadline;
    PostgresPool::Lease lease = pool_.acquire(deadline);
    return lease && lease->run("health check", {"SELECT 1"}, deadline) != nullptr;
}

}  // namespace gameserver
