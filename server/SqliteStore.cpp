#include "server/SqliteStore.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "server/ServerLog.h"

namespace gameserver {

namespace {

constexpr std::int64_t kRateWindowMs = 60 * 1000;
// Bounds how long one transaction holds the uploads that queued behind it.
constexpr std::size_t kMaxBatch = 256;
// How long after a failed group commit the store reports itself unhealthy, unless one succeeds
// first: long enough for a health check to see it, short enough that a store that recovers with no
// upload to prove it is soon offered uploads again.
constexpr std::int64_t kUnhealthyAfterFailedCommitMs = 10 * 1000;

// Schema 5. A player's row holds the newest version number, the receive times of the uploads in the
// last minute, the ids of its kept backups, oldest first, and the digest of the key that owns it
// (NULL: none). Backups are numbered in the order they arrive, so each is appended at the end of its
// table, and an upload changes one page at a random place: its player's. Each backup keeps the goods
// document beside the progress one (empty when its upload had none); a restore code is kept by its
// digest with the backup it serves. A fresh file gets schema 4's tables and then schema 5's changes.
constexpr int kSchemaVersion = 5;
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 5";
constexpr const char* kPlayersTable =
    "CREATE TABLE players ("
    "  user_id TEXT PRIMARY KEY,"
    "  latest_version INTEGER NOT NULL,"
    "  recent_uploads BLOB NOT NULL DEFAULT x'',"
    "  kept_backups BLOB NOT NULL DEFAULT x'',"
    "  key_digest BLOB) WITHOUT ROWID";
constexpr const char* kBackupsTable =
    "CREATE TABLE backups ("
    "  id INTEGER PRIMARY KEY,"
    "  version INTEGER NOT NULL,"
    "  received_at_ms INTEGER NOT NULL,"
    "  size INTEGER NOT NULL,"
    "  data BLOB NOT NULL)";
// Schema 1 counted recent uploads in a table of their own; its last minute of counts is dropped.
constexpr const char* kFromSchema1 =
    "ALTER TABLE players ADD COLUMN recent_uploads BLOB NOT NULL DEFAULT x'';"
    "DROP TABLE recent_uploads";
// Schema 2 kept backups under (user_id, version), with an index of its own. They are renumbered in
// that order, so each player's backups get consecutive ids.
constexpr const char* kFromSchema2 =
    "ALTER TABLE players ADD COLUMN kept_backups BLOB NOT NULL DEFAULT x'';"
    "ALTER TABLE backups RENAME TO backups_by_player";
constexpr const char* kRenumberedBackups =
    "INSERT INTO backups (id, version, received_at_ms, size, data) "
    "SELECT row_number() OVER (ORDER BY user_id, version), version, received_at_ms, size, data "
    "FROM backups_by_player";
constexpr const char* kRenumberedRanges =
    "SELECT user_id, min(id), max(id) FROM "
    "(SELECT user_id, row_number() OVER (ORDER BY user_id, version) AS id FROM backups_by_player) "
    "GROUP BY user_id";
// Schema 3 had no keys: every player starts unowned.
constexpr const char* kFromSchema3 = "ALTER TABLE players ADD COLUMN key_digest BLOB";
// Schema 4 kept no goods and no restore codes: its backups have no goods.
constexpr const char* kFromSchema4 =
    "ALTER TABLE backups ADD COLUMN goods BLOB NOT NULL DEFAULT x'';"
    "CREATE TABLE restore_codes ("
    "  code_digest BLOB PRIMARY KEY,"
    "  user_id TEXT NOT NULL,"
    "  backup_id INTEGER NOT NULL,"
    "  version INTEGER NOT NULL,"
    "  issued_at_ms INTEGER NOT NULL,"
    "  expires_at_ms INTEGER NOT NULL,"
    "  served_at_ms INTEGER,"
    "  by_operator INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX restore_codes_by_player ON restore_codes (user_id, issued_at_ms);"
    "CREATE INDEX restore_codes_by_expiry ON restore_codes (expires_at_ms)";
// Log sizes, in pages, at which a background checkpoint is asked for and at which the writer stops
// to checkpoint itself. The pages every upload changes (the players' and the index's leaves) come
// again and again in the log; a checkpoint copies each only once, so the less often they run, the
// less they write and sync beside the log's own syncs.
constexpr int kBackgroundCheckpointFrames = 4000;
constexpr int kWriterCheckpointFrames = 16000;
// Each page in the log comes after a header of its own.
constexpr std::int64_t kFrameHeaderBytes = 24;
// Fresh files get pages big enough for a typical backup's overflow chain to be a few pages.
constexpr const char* kPageSize = "PRAGMA page_size = 16384";

// Lists of numbers (receive times in milliseconds, backup ids), stored as 8-byte little-endian ones.
std::vector<std::int64_t> decodeNumbers(const void* bytes, int length) {
    std::vector<std::int64_t> numbers(static_cast<std::size_t>(length) / 8);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::uint64_t value = 0;
        std::memcpy(&value, static_cast<const char*>(bytes) + i * 8, 8);
        numbers[i] = static_cast<std::int64_t>(le64toh(value));
    }
    return numbers;
}

std::string encodeNumbers(const std::vector<std::int64_t>& numbers) {
    std::string bytes(numbers.size() * 8, '\0');
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::uint64_t value = htole64(static_cast<std::uint64_t>(numbers[i]));
        std::memcpy(bytes.data() + i * 8, &value, 8);
    }
    return bytes;
}

// A blob column's bytes; empty for NULL.
std::string blobText(sqlite3_stmt* row, int column) {
    const void* bytes = sqlite3_column_blob(row, column);
    if (bytes == nullptr) return {};
    return std::string(static_cast<const char*>(bytes),
                       static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

// Where a version is among a player's kept backups.
struct Located {
    bool read = false;                 // false: a read failed
    std::optional<std::size_t> index;  // nothing: no such version
};

// Where in kept (backup ids, oldest first, so their versions ascend, though not one by one) the backup
// of version wanted is, by a binary search reading each probe's version with versionOf (nothing when
// the read fails). The last id read is the one found.
template <typename VersionOf>
Located locateVersion(const std::vector<std::int64_t>& kept, std::int64_t wanted, VersionOf versionOf) {
    std::size_t low = 0;
    std::size_t high = kept.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::optional<std::int64_t> version = versionOf(kept[middle]);
        if (!version) return {false, std::nullopt};
        if (*version == wanted) return {true, middle};
        if (*version < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return {true, std::nullopt};
}

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void logSqlite(sqlite3* db, const char* what) {
    logFormat("sqlite: %s: %s", what, sqlite3_errmsg(db));
}

// Copies what it can of the log into the database. Busy (the other connection is checkpointing)
// is no failure: that one is doing the work.
void checkpoint(sqlite3* db) {
    const int done = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (done != SQLITE_OK && done != SQLITE_BUSY) logSqlite(db, "checkpoint");
}

// A connection for one thread's use, waiting up to 5 s for a lock. Null, logged, on failure.
sqlite3* openConnection(const std::string& path, int flags, const char* purpose) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        logFormat("sqlite: cannot open %s %s: %s", path.c_str(), purpose,
                  db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // The log and its index stay when the last connection closes, so that a server restarted on a
    // full disk finds the room they need already theirs.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    return db;
}

}  // namespace

// A prepared statement, reset and cleared of its bindings before each use.
struct SqliteStore::Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }

    Statement& begin() {
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
        return *this;
    }
    Statement& bind(int index, const std::string& text) {
        sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(handle, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(handle, index, value);
        return *this;
    }
    int step() { return sqlite3_step(handle); }
};

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, const StoreLimits& limits) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, limits));
    if (!store->start()) return nullptr;
    return store;
}

SqliteStore::SqliteStore(std::string path, const StoreLimits& limits)
    : path_(std::move(path)), limits_(limits) {}

bool SqliteStore::start() {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) {
        logFormat("sqlite: cannot make the folder %s: %s", folder.c_str(), error.message().c_str());
        return false;
    }
    writer_ = openConnection(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "to write");
    if (writer_ == nullptr) return false;
    // WAL lets reads run beside the writer. Commits leave the log unsynced (NORMAL): the syncer
    // thread syncs it before any upload in it is answered, while the writer commits the next batch.
    if (!execute(kPageSize) || !execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=NORMAL") ||
        !createSchema()) {
        return false;
    }
    // The log exists while the writer's connection is open (it read the schema through it). Linux
    // syncs a file's data whichever descriptor names it. SQLite names the log after the file a link
    // points to, so the names come from it rather than from the path given.
    const char* resolved = sqlite3_db_filename(writer_, "main");
    databasePath_ = resolved;
    logPath_ = sqlite3_filename_wal(resolved);
    databaseFile_ = ::open(databasePath_.c_str(), O_RDONLY | O_CLOEXEC);
    walFile_ = ::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (databaseFile_ < 0 || walFile_ < 0) {
        logFormat("sqlite: cannot open %s to sync and watch it: %s", databasePath_.c_str(),
                  std::strerror(errno));
        return false;
    }
    // Checkpoints copy the log into the database on a connection of their own, so the writer only
    // appends to the log; the hook asks for one as the log grows.
    checkpointer_ = openConnection(path_, SQLITE_OPEN_READWRITE, "to checkpoint");
    if (checkpointer_ == nullptr ||
        sqlite3_exec(checkpointer_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_stmt* pageSize = nullptr;
    if (sqlite3_prepare_v2(writer_, "PRAGMA page_size", -1, &pageSize, nullptr) == SQLITE_OK &&
        sqlite3_step(pageSize) == SQLITE_ROW) {
        frameBytes_ = sqlite3_column_int64(pageSize, 0) + kFrameHeaderBytes;
    }
    sqlite3_finalize(pageSize);
    sqlite3_wal_hook(writer_, &SqliteStore::onCommit, this);
    struct Prepared {
        Statement** slot;
        const char* sql;
    };
    const Prepared prepared[] = {
        {&readPlayer_,
         "SELECT latest_version, recent_uploads, kept_backups, key_digest FROM players WHERE user_id = ?1"},
        {&writePlayer_,
         "INSERT INTO players (user_id, latest_version, recent_uploads, kept_backups, key_digest) "
         "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (user_id) DO UPDATE SET latest_version = ?2, "
         "recent_uploads = ?3, kept_backups = ?4, key_digest = ?5"},
        {&insertBackup_,
         "INSERT INTO backups (version, received_at_ms, size, data, goods) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&deleteBackup_, "DELETE FROM backups WHERE id = ?1"},
        {&readReceivedAt_, "SELECT received_at_ms FROM backups WHERE id = ?1"},
        {&readPinned_,
         "SELECT backup_id FROM restore_codes WHERE user_id = ?1 AND served_at_ms IS NULL AND "
         "expires_at_ms > ?2"},
        {&readBackup_, "SELECT version, received_at_ms, size, data, goods FROM backups WHERE id = ?1"},
        {&readVersion_, "SELECT version FROM backups WHERE id = ?1"},
        {&countCodes_,
         "SELECT count(*), min(issued_at_ms) FROM restore_codes WHERE user_id = ?1 AND by_operator = 0 AND "
         "issued_at_ms > ?2"},
        {&sweepCodes_, "DELETE FROM restore_codes WHERE expires_at_ms <= ?1"},
        {&insertCode_,
         "INSERT INTO restore_codes (code_digest, user_id, backup_id, version, issued_at_ms, expires_at_ms, "
         "by_operator) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (code_digest) DO NOTHING"},
        {&useCode_,
         "UPDATE restore_codes SET served_at_ms = ?2 WHERE code_digest = ?1 AND served_at_ms IS NULL AND "
         "expires_at_ms > ?2 RETURNING backup_id"},
    };
    for (const Prepared& entry : prepared) {
        auto statement = std::make_unique<Statement>();
        if (sqlite3_prepare_v2(writer_, entry.sql, -1, &statement->handle, nullptr) != SQLITE_OK) {
            logSqlite(writer_, "prepare");
            return false;
        }
        *entry.slot = statement.get();
        statements_.push_back(std::move(statement));
    }
    writerThread_ = std::thread([this] { writerLoop(); });
    syncerThread_ = std::thread([this] { syncerLoop(); });
    checkpointerThread_ = std::thread([this] { checkpointerLoop(); });
    return true;
}

SqliteStore::~SqliteStore() {
    // In the order work flows: queued uploads are committed, then synced and answered.
    const auto finish = [](auto& handoff, std::thread& thread) {
        handoff.close();
        if (thread.joinable()) thread.join();
    };
    finish(queued_, writerThread_);
    finish(committed_, syncerThread_);
    finish(checkpointsAsked_, checkpointerThread_);
    sqlite3_close_v2(checkpointer_);
    for (const int file : {walFile_, databaseFile_})
        if (file >= 0) ::close(file);
    statements_.clear();
    idleReaders_.clear();
    // The log stays (see openConnection), emptied, so that none of its frames outlives this run and
    // could be read into another file put at the path.
    if (writer_ != nullptr)
        sqlite3_wal_checkpoint_v2(writer_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close_v2(writer_);
}

bool SqliteStore::createSchema() {
    if (!execute("BEGIN IMMEDIATE")) return false;
    int version = -1;
    bool hasTables = false;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(writer_,
                           "SELECT (SELECT user_version FROM pragma_user_version), "
                           "EXISTS (SELECT 1 FROM sqlite_schema WHERE name = 'players')",
                           -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        version = sqlite3_column_int(query, 0);
        hasTables = sqlite3_column_int(query, 1) != 0;
    }
    sqlite3_finalize(query);
    bool upToDate = false;
    if (version < 0) {
        logSqlite(writer_, "read the schema version");
    } else if (version > kSchemaVersion) {
        logFormat("sqlite: %s has schema %d, newer than this server's %d", path_.c_str(), version,
                  kSchemaVersion);
    } else if (version == kSchemaVersion) {
        upToDate = true;
    } else {
        // A fresh file gets the tables; one of an earlier schema (schema 1 never set a version) is
        // brought to the next one step by step.
        const auto fromSchema2 = [this] {
            return execute(kFromSchema2) && execute(kBackupsTable) && execute(kRenumberedBackups) &&
                   keepRenumberedBackups() && execute("DROP TABLE backups_by_player");
        };
        const bool atSchema4 = hasTables ? (version >= 2 || execute(kFromSchema1)) &&
                                               (version >= 3 || fromSchema2()) &&
                                               (version >= 4 || execute(kFromSchema3))
                                         : execute(kPlayersTable) && execute(kBackupsTable);
        const bool tablesUpToDate = atSchema4 && execute(kFromSchema4);
        upToDate = tablesUpToDate && execute(kSetSchemaVersion);
    }
    // A file already up to date is left as it is: nothing is written at start.
    if (upToDate && execute(version == kSchemaVersion ? "ROLLBACK" : "COMMIT")) return true;
    if (!sqlite3_get_autocommit(writer_)) execute("ROLLBACK");
    return false;
}

bool SqliteStore::keepRenumberedBackups() {
    sqlite3_stmt* ranges = nullptr;
    sqlite3_stmt* keep = nullptr;
    bool kept = sqlite3_prepare_v2(writer_, kRenumberedRanges, -1, &ranges, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(writer_, "UPDATE players SET kept_backups = ?2 WHERE user_id = ?1", -1,
                                   &keep, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (kept && (step = sqlite3_step(ranges)) == SQLITE_ROW) {
        std::vector<std::int64_t> ids;
        for (std::int64_t id = sqlite3_column_int64(ranges, 1); id <= sqlite3_column_int64(ranges, 2); ++id)
            ids.push_back(id);
        const std::string bytes = encodeNumbers(ids);
        sqlite3_bind_value(keep, 1, sqlite3_column_value(ranges, 0));
        sqlite3_bind_blob(keep, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        kept = sqlite3_step(keep) == SQLITE_DONE;
        sqlite3_reset(keep);
    }
    if (!kept || step != SQLITE_DONE) logSqlite(writer_, "list the kept backups");
    sqlite3_finalize(ranges);
    sqlite3_finalize(keep);
    return kept && step == SQLITE_DONE;
}

bool SqliteStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(writer_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    logFormat("sqlite: %s", message ? message : sqlite3_errmsg(writer_));
    sqlite3_free(message);
    return false;
}

StoreStatus SqliteStore::runWrite(Write write) {
    PendingWrite pending{std::move(write), StoreStatus::Unavailable, {}};
    std::future<StoreStatus> done = pending.done.get_future();
    queued_.put(std::move(pending));
    return done.get();
}

PutResult SqliteStore::put(const std::string& userId, const std::string& data, const std::string& goods,
                           const std::string& keyDigest, std::int64_t receivedAtMs) {
    PutResult result;
    const Upload upload{userId, data, goods, keyDigest, receivedAtMs};
    const StoreStatus status = runWrite([&](std::string& failure) {
        result = putInTransaction(upload, failure);
        return result.status;
    });
    return {status, status == StoreStatus::Ok ? result.version : 0};
}

IssueResult SqliteStore::issueRestoreCode(const CodeIssue& issue) {
    IssueResult result;
    const StoreStatus status = runWrite([&](std::string& failure) {
        result = issueInTransaction(issue, failure);
        return result.status;
    });
    result.status = status;
    return result;
}

GetResult SqliteStore::redeemRestoreCode(const std::string& codeDigest, std::int64_t nowMs) {
    GetResult result;
    const StoreStatus status = runWrite([&](std::string& failure) {
        result = redeemInTransaction(codeDigest, nowMs, failure);
        return result.status;
    });
    if (status != StoreStatus::Ok) return {status, {}, {}, {}};
    return result;
}

void SqliteStore::writerLoop() {
    std::vector<PendingWrite> batch;
    while (queued_.take(batch, kMaxBatch)) {
        commitBatch(batch);
        committed_.putAll(batch);
    }
}

int SqliteStore::onCommit(void* self, sqlite3* db, const char*, int frames) {
    auto* store = static_cast<SqliteStore*>(self);
    // Fewer frames than after the last commit: the log started over from its beginning.
    const int appended = frames >= store->framesInLog_ ? frames - store->framesInLog_ : frames;
    store->framesInLog_ = frames;
    store->logBytesWritten_ +=
        static_cast<std::uint64_t>(appended) * static_cast<std::uint64_t>(store->frameBytes_);
    if (frames >= kWriterCheckpointFrames) {
        // The background checkpoints have fallen behind (or readers held them back): the writer
        // catches up itself, which also lets the log start over from its beginning.
        checkpoint(db);
    } else if (frames >= kBackgroundCheckpointFrames) {
        store->checkpointsAsked_.put(frames);
    }
    return SQLITE_OK;
}

void SqliteStore::checkpointerLoop() {
    // One checkpoint serves every request that queued up while the last one ran.
    std::vector<int> asked;
    while (checkpointsAsked_.take(asked)) {
        checkpoint(checkpointer_);
    }
}

void SqliteStore::syncerLoop() {
    std::vector<PendingWrite> synced;
    std::uint64_t logBytesSynced = 0;
    // A failed sync may have lost pages of the log while the system marks them written; later frames
    // follow them in the log, and recovery stops at the first lost one. So once a sync fails, no later
    // upload counts as durable either, and the store reports itself unhealthy until restarted. The same
    // holds once the files are no longer at their paths.
    while (committed_.take(synced)) {
        // Everything these uploads committed was written to the log before this sync started.
        const std::uint64_t written = logBytesWritten_.load();
        bool durable = !refusing_.load();
        if (durable && ::fdatasync(walFile_) != 0) {
            durable = false;
            const int error = errno;
            if (!refusing_.exchange(true))
                logFormat("sqlite: cannot sync the log of %s: %s", path_.c_str(), std::strerror(error));
        }
        durable = durable && filesInPlace();
        if (durable) {
            ++logSyncs_;
            uploadsSynced_ += synced.size();
            bytesSynced_ += written - logBytesSynced;
            logBytesSynced = written;
        }
        for (PendingWrite& pending : synced) {
            if (!durable && pending.status == StoreStatus::Ok) pending.status = StoreStatus::Unavailable;
            pending.done.set_value(pending.status);
        }
    }
}

void SqliteStore::commitBatch(std::vector<PendingWrite>& batch) {
    const auto failAll = [&batch] {
        for (PendingWrite& pending : batch)
            pending.status = StoreStatus::Unavailable;
    };
    // One log line for the group; the store counts as unhealthy until a later group commits.
    const auto fail = [&](const char* what, const std::string& reason) {
        logFormat("sqlite: a group of %zu writes %s: %s", batch.size(), what, reason.c_str());
        // The error may have rolled the transaction back already.
        if (!sqlite3_get_autocommit(writer_)) sqlite3_exec(writer_, "ROLLBACK", nullptr, nullptr, nullptr);
        lastFailedCommitMs_ = steadyMs();
        failAll();
    };
    if (refusing_.load() || !filesInPlace()) return failAll();
    if (sqlite3_exec(writer_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("could not begin", sqlite3_errmsg(writer_));
    for (PendingWrite& pending : batch) {
        std::string reason;
        pending.status = pending.write(reason);
        if (pending.status != StoreStatus::Unavailable) continue;
        // The group fails as one. The errors that fail a write (a full disk, an I/O error, a lack of
        // memory) can roll back the whole transaction, and with it the writes already made; and
        // undoing one write alone would take a savepoint around each, which copies every page an
        // upload changes. The writes after it must not go on outside the transaction either (each
        // would commit on its own, and be answered as failed).
        return fail("was rolled back", reason);
    }
    if (sqlite3_exec(writer_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("was not committed", sqlite3_errmsg(writer_));
    lastFailedCommitMs_ = 0;
}

PutResult SqliteStore::putInTransaction(const Upload& upload, std::string& failure) {
    const std::int64_t windowStart = upload.receivedAtMs - kRateWindowMs;
    Statement& player = readPlayer_->begin().bind(1, upload.userId);
    const int found = player.step();
    if (found != SQLITE_ROW && found != SQLITE_DONE) {
        failure = std::string("read a player: ") + sqlite3_errmsg(writer_);
        return {StoreStatus::Unavailable, 0};
    }
    std::int64_t version = 1;
    std::vector<std::int64_t> recent;
    std::vector<std::int64_t> kept;
    // The key that owns the id: the one kept, else this upload's (if it carries one).
    std::string owner = upload.keyDigest;
    if (found == SQLITE_ROW) {
        version = sqlite3_column_int64(player.handle, 0) + 1;
        for (const std::int64_t at :
             decodeNumbers(sqlite3_column_blob(player.handle, 1), sqlite3_column_bytes(player.handle, 1))) {
            if (at > windowStart) recent.push_back(at);
        }
        kept = decodeNumbers(sqlite3_column_blob(player.handle, 2), sqlite3_column_bytes(player.handle, 2));
        if (const void* digest = sqlite3_column_blob(player.handle, 3)) {
            owner.assign(static_cast<const char*>(digest),
                         static_cast<std::size_t>(sqlite3_column_bytes(player.handle, 3)));
        }
    }
    player.begin();
    if (!keyAdmits(owner, upload.keyDigest)) return {StoreStatus::WrongKey, 0};
    if (static_cast<std::int64_t>(recent.size()) >= limits_.uploadsPerMinute) {
        return {StoreStatus::RateLimited, 0};
    }
    recent.push_back(upload.receivedAtMs);

    bool written = insertBackup_->begin()
                       .bind(1, version)
                       .bind(2, upload.receivedAtMs)
                       .bind(3, static_cast<std::int64_t>(upload.data.size()))
                       .bindBlob(4, upload.data)
                       .bindBlob(5, upload.goods)
                       .step() == SQLITE_DONE;
    if (written) kept.push_back(sqlite3_last_insert_rowid(writer_));
    std::vector<std::int64_t> receivedAt;
    for (std::size_t i = 0; written && i + 1 < kept.size(); ++i) {
        written = readReceivedAt_->begin().bind(1, kept[i]).step() == SQLITE_ROW;
        if (written) receivedAt.push_back(sqlite3_column_int64(readReceivedAt_->handle, 0));
    }
    receivedAt.push_back(upload.receivedAtMs);
    // Backups a live restore code serves stay until it is used or expires.
    std::vector<std::int64_t> pinned;
    Statement& pins = readPinned_->begin().bind(1, upload.userId).bind(2, upload.receivedAtMs);
    int step = SQLITE_DONE;
    while (written && (step = pins.step()) == SQLITE_ROW)
        pinned.push_back(sqlite3_column_int64(pins.handle, 0));
    written = written && step == SQLITE_DONE;
    std::vector<std::int64_t> left;
    if (written) {
        const std::vector<bool> keeps = keptInHistory(receivedAt, limits_.history);
        for (std::size_t i = 0; written && i < kept.size(); ++i) {
            if (keeps[i] || std::find(pinned.begin(), pinned.end(), kept[i]) != pinned.end())
                left.push_back(kept[i]);
            else
                written = deleteBackup_->begin().bind(1, kept[i]).step() == SQLITE_DONE;
        }
    }
    if (written) {
        const std::string recentBytes = encodeNumbers(recent);
        const std::string keptBytes = encodeNumbers(left);
        Statement& write = writePlayer_->begin()
                               .bind(1, upload.userId)
                               .bind(2, version)
                               .bindBlob(3, recentBytes)
                               .bindBlob(4, keptBytes);
        // Left unbound (NULL) while no key owns the id.
        if (!owner.empty()) write.bindBlob(5, owner);
        written = write.step() == SQLITE_DONE;
    }
    // Taken before the statements are reset, which may clear it.
    if (!written) failure = std::string("store a backup: ") + sqlite3_errmsg(writer_);
    for (Statement* statement : {writePlayer_, insertBackup_, deleteBackup_, readReceivedAt_, readPinned_})
        statement->begin();
    if (!written) return {StoreStatus::Unavailable, 0};
    return {StoreStatus::Ok, version};
}

IssueResult SqliteStore::issueInTransaction(const CodeIssue& issue, std::string& failure) {
    IssueResult result;
    const auto failed = [&](const char* what) {
        failure = std::string(what) + ": " + sqlite3_errmsg(writer_);
        for (Statement* statement : {readPlayer_, readVersion_, countCodes_, sweepCodes_, insertCode_})
            statement->begin();
        result.status = StoreStatus::Unavailable;
        return result;
    };
    Statement& player = readPlayer_->begin().bind(1, issue.userId);
    const int found = player.step();
    if (found != SQLITE_ROW && found != SQLITE_DONE) return failed("read a player");
    result.status = StoreStatus::NotFound;
    if (found == SQLITE_DONE) return result;
    const std::int64_t latestVersion = sqlite3_column_int64(player.handle, 0);
    const std::vector<std::int64_t> kept =
        decodeNumbers(sqlite3_column_blob(player.handle, 2), sqlite3_column_bytes(player.handle, 2));
    std::string owner;
    if (const void* digest = sqlite3_column_blob(player.handle, 3))
        owner.assign(static_cast<const char*>(digest),
                     static_cast<std::size_t>(sqlite3_column_bytes(player.handle, 3)));
    player.begin();
    if (kept.empty()) return result;
    if (!issue.byOperator && !keyAdmits(owner, issue.keyDigest)) {
        result.status = StoreStatus::WrongKey;
        return result;
    }

    // The newest is the last kept; an older one is found among the kept by its number, which ascend.
    std::int64_t backupId = kept.back();
    result.version = latestVersion;
    if (issue.version != 0) {
        const auto versionOf = [&](std::int64_t id) -> std::optional<std::int64_t> {
            if (readVersion_->begin().bind(1, id).step() != SQLITE_ROW) return std::nullopt;
            return sqlite3_column_int64(readVersion_->handle, 0);
        };
        const auto [read, index] = locateVersion(kept, issue.version, versionOf);
        if (!read) return failed("read a backup");
        readVersion_->begin();
        if (!index) return result;
        backupId = kept[*index];
        result.version = issue.version;
    }

    if (!issue.byOperator) {
        Statement& count =
            countCodes_->begin().bind(1, issue.userId).bind(2, issue.issuedAtMs - kRestoreCodeLimitWindowMs);
        if (count.step() != SQLITE_ROW) return failed("count restore codes");
        const std::int64_t issued = sqlite3_column_int64(count.handle, 0);
        const std::int64_t oldest = sqlite3_column_int64(count.handle, 1);
        count.begin();
        if (issued >= limits_.restoreCodesPerDay) {
            result.status = StoreStatus::RateLimited;
            result.retryAfterMs = oldest + kRestoreCodeLimitWindowMs - issue.issuedAtMs;
            return result;
        }
    }
    if (sweepCodes_->begin().bind(1, issue.issuedAtMs - kRestoreCodeRecordMs).step() != SQLITE_DONE)
        return failed("remove old restore codes");
    sweepCodes_->begin();
    if (insertCode_->begin()
            .bindBlob(1, issue.codeDigest)
            .bind(2, issue.userId)
            .bind(3, backupId)
            .bind(4, result.version)
            .bind(5, issue.issuedAtMs)
            .bind(6, issue.issuedAtMs + kRestoreCodeValidMs)
            .bind(7, static_cast<std::int64_t>(issue.byOperator ? 1 : 0))
            .step() != SQLITE_DONE)
        return failed("record a restore code");
    insertCode_->begin();
    result.status = sqlite3_changes(writer_) == 1 ? StoreStatus::Ok : StoreStatus::CodeTaken;
    return result;
}

GetResult SqliteStore::redeemInTransaction(const std::string& codeDigest, std::int64_t nowMs,
                                           std::string& failure) {
    GetResult result;
    Statement& use = useCode_->begin().bindBlob(1, codeDigest).bind(2, nowMs);
    const int used = use.step();
    const std::int64_t backupId = used == SQLITE_ROW ? sqlite3_column_int64(use.handle, 0) : 0;
    // The change is made by the first step; the statement is finished before the next one runs.
    const bool finished = used == SQLITE_DONE || (used == SQLITE_ROW && use.step() == SQLITE_DONE);
    if (!finished) failure = std::string("use a restore code: ") + sqlite3_errmsg(writer_);
    use.begin();
    if (!finished) return result;
    result.status = StoreStatus::NotFound;
    if (used == SQLITE_DONE) return result;
    Statement& backup = readBackup_->begin().bind(1, backupId);
    const int read = backup.step();
    if (read == SQLITE_ROW) {
        result.status = StoreStatus::Ok;
        result.info = {sqlite3_column_int64(backup.handle, 0), sqlite3_column_int64(backup.handle, 1),
                       sqlite3_column_int64(backup.handle, 2)};
        result.data = blobText(backup.handle, 3);
        result.goods = blobText(backup.handle, 4);
    } else if (read != SQLITE_DONE) {
        failure = std::string("read a backup: ") + sqlite3_errmsg(writer_);
        result.status = StoreStatus::Unavailable;
    }
    backup.begin();
    return result;
}

SqliteStore::Reader SqliteStore::takeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            Reader reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    return Reader(openConnection(path_, SQLITE_OPEN_READONLY, "to read"));
}

void SqliteStore::returnReader(Reader reader) {
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(std::move(reader));
}

// A read of one player's kept backups, in a read transaction of its own so that the player's row
// and its backups are seen as one commit left them.
struct SqliteStore::PlayerRead {
    sqlite3* db;
    bool ok = false;
    std::int64_t latestVersion = 0;
    std::vector<std::int64_t> kept;  // backup ids, oldest first; the last is latestVersion's
    Statement backup;

    PlayerRead(sqlite3* reader, const std::string& userId, const char* backupSql) : db(reader) {
        Statement player;
        ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "SELECT latest_version, kept_backups FROM players WHERE user_id = ?1", -1,
                                &player.handle, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, backupSql, -1, &backup.handle, nullptr) == SQLITE_OK;
        const int step = ok ? player.bind(1, userId).step() : SQLITE_ERROR;
        ok = step == SQLITE_ROW || step == SQLITE_DONE;
        if (step == SQLITE_ROW) {
            latestVersion = sqlite3_column_int64(player.handle, 0);
            kept =
                decodeNumbers(sqlite3_column_blob(player.handle, 1), sqlite3_column_bytes(player.handle, 1));
        }
        if (!ok) logSqlite(db, "read a player");
    }
    ~PlayerRead() {
        backup.begin();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Steps the backup statement to the row of one kept id; false, logged, when it cannot.
    bool readBackup(std::int64_t id) {
        const int step = backup.begin().bind(1, id).step();
        if (step == SQLITE_DONE) logFormat("sqlite: kept backup %lld is missing", static_cast<long long>(id));
        if (step != SQLITE_ROW && step != SQLITE_DONE) logSqlite(db, "read a backup");
        return step == SQLITE_ROW;
    }
};

GetResult SqliteStore::get(const std::string& userId, std::int64_t version) {
    GetResult result;
    Reader reader = takeReader();
    if (!reader) return result;
    {
        PlayerRead read(reader.get(), userId,
                        "SELECT version, received_at_ms, size, data, goods FROM backups WHERE id = ?1");
        if (!read.ok) return result;
        result.status = StoreStatus::NotFound;
        if (read.kept.empty() || version < 0 || version > read.latestVersion) return result;
        std::optional<std::size_t> index = read.kept.size() - 1;
        if (version != 0) {
            Located located =
                locateVersion(read.kept, version, [&](std::int64_t id) -> std::optional<std::int64_t> {
                    if (!read.readBackup(id)) return std::nullopt;
                    return sqlite3_column_int64(read.backup.handle, 0);
                });
            if (!located.read) {
                result.status = StoreStatus::Unavailable;
                return result;
            }
            index = located.index;
        } else if (!read.readBackup(read.kept.back())) {
            result.status = StoreStatus::Unavailable;
            return result;
        }
        // The backup statement is on the row found.
        if (index) {
            sqlite3_stmt* row = read.backup.handle;
            result.status = StoreStatus::Ok;
            result.info = {sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1),
                           sqlite3_column_int64(row, 2)};
            result.data = blobText(row, 3);
            result.goods = blobText(row, 4);
        }
    }
    returnReader(std::move(reader));
    return result;
}

HistoryResult SqliteStore::history(const std::string& userId) {
    HistoryResult result;
    Reader reader = takeReader();
    if (!reader) return result;
    {
        PlayerRead read(reader.get(), userId,
                        "SELECT version, received_at_ms, size FROM backups WHERE id = ?1");
        if (!read.ok) return result;
        for (const std::int64_t id : read.kept) {
            if (!read.readBackup(id)) {
                result.versions.clear();
                return result;
            }
            sqlite3_stmt* row = read.backup.handle;
            result.versions.push_back(
                {sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2)});
        }
        Statement restores;
        int step =
            sqlite3_prepare_v2(read.db,
                               "SELECT version, issued_at_ms, expires_at_ms, served_at_ms, by_operator "
                               "FROM restore_codes WHERE user_id = ?1 ORDER BY issued_at_ms",
                               -1, &restores.handle, nullptr) == SQLITE_OK
                ? restores.bind(1, userId).step()
                : SQLITE_ERROR;
        for (; step == SQLITE_ROW; step = restores.step()) {
            sqlite3_stmt* row = restores.handle;
            result.restores.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1),
                                       sqlite3_column_int64(row, 2), sqlite3_column_int64(row, 3),
                                       sqlite3_column_int64(row, 4) != 0});
        }
        if (step != SQLITE_DONE) {
            logSqlite(read.db, "read the restore codes");
            return {};
        }
        result.status = result.versions.empty() ? StoreStatus::NotFound : StoreStatus::Ok;
    }
    returnReader(std::move(reader));
    return result;
}

std::string SqliteStore::metrics() const {
    const auto counter = [](const char* name, const char* help, std::uint64_t value) {
        return std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " counter\n" + name + " " +
               std::to_string(value) + "\n";
    };
    return counter("brickmoor_sqlite_log_syncs_total",
                   "Syncs of the SQLite log, one per group commit or more.", logSyncs_.load()) +
           counter("brickmoor_sqlite_log_synced_uploads_total",
                   "Uploads whose group those syncs made durable.", uploadsSynced_.load()) +
           counter("brickmoor_sqlite_log_synced_bytes_total", "Bytes of the log those syncs made durable.",
                   bytesSynced_.load());
}

bool SqliteStore::filesInPlace() {
    const auto inPlace = [](int file, const std::string& path) {
        struct stat opened {};
        struct stat named {};
        return ::fstat(file, &opened) == 0 && opened.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
               named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    };
    if (inPlace(databaseFile_, databasePath_) && inPlace(walFile_, logPath_)) return true;
    if (!refusing_.exchange(true))
        logFormat(
            "sqlite: %s or its log is no longer at its path (removed or replaced); refusing uploads "
            "until restarted",
            databasePath_.c_str());
    return false;
}

bool SqliteStore::healthy() {
    const std::int64_t failedCommitMs = lastFailedCommitMs_.load();
    if (refusing_.load() || !filesInPlace() ||
        (failedCommitMs != 0 && steadyMs() - failedCommitMs < kUnhealthyAfterFailedCommitMs))
        return false;
    Reader reader = takeReader();
    if (!reader) return false;
    const bool ok =
        sqlite3_exec(reader.get(), "SELECT 1 FROM players LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) logSqlite(reader.get(), "health check");
    returnReader(std::move(reader));
    return ok;
}

}  // namespace gameserver
