#include "server/SqliteStore.h"

#include <endian.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "server/ServerLog.h"

namespace gameserver {

namespace {

constexpr std::int64_t kRateWindowMs = 60 * 1000;
// Bounds how long one transaction holds the uploads that queued behind it.
constexpr std::size_t kMaxBatch = 256;

// Schema 2. A player's row holds the newest version number and the receive times of the uploads
// in the last minute, so that an upload touches one player row and one backup index entry.
constexpr int kSchemaVersion = 2;
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    "  user_id TEXT PRIMARY KEY,"
    "  latest_version INTEGER NOT NULL,"
    "  recent_uploads BLOB NOT NULL DEFAULT x'') WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS backups ("
    "  user_id TEXT NOT NULL,"
    "  version INTEGER NOT NULL,"
    "  received_at_ms INTEGER NOT NULL,"
    "  size INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (user_id, version));"
    "PRAGMA user_version = 2;";
// Schema 1 counted recent uploads in a table of their own; its last minute of counts is dropped.
constexpr const char* kFromSchema1 =
    "ALTER TABLE players ADD COLUMN recent_uploads BLOB NOT NULL DEFAULT x'';"
    "DROP TABLE recent_uploads;"
    "PRAGMA user_version = 2;";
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

// Receive times in milliseconds, stored as 8-byte little-endian numbers.
std::vector<std::int64_t> decodeTimes(const void* bytes, int length) {
    std::vector<std::int64_t> times(static_cast<std::size_t>(length) / 8);
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::uint64_t value = 0;
        std::memcpy(&value, static_cast<const char*>(bytes) + i * 8, 8);
        times[i] = static_cast<std::int64_t>(le64toh(value));
    }
    return times;
}

std::string encodeTimes(const std::vector<std::int64_t>& times) {
    std::string bytes(times.size() * 8, '\0');
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::uint64_t value = htole64(static_cast<std::uint64_t>(times[i]));
        std::memcpy(bytes.data() + i * 8, &value, 8);
    }
    return bytes;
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
    // The log exists while the writer's connection is open (it made the schema through it). Linux
    // syncs a file's data whichever descriptor names it. SQLite names the log after the file a link
    // points to, so the name comes from it rather than from the path given.
    const std::string logPath = sqlite3_filename_wal(sqlite3_db_filename(writer_, "main"));
    walFile_ = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (walFile_ < 0) {
        logFormat("sqlite: cannot open %s to sync it: %s", logPath.c_str(), std::strerror(errno));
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
        {&readPlayer_, "SELECT latest_version, recent_uploads FROM players WHERE user_id = ?1"},
        {&writePlayer_,
         "INSERT INTO players (user_id, latest_version, recent_uploads) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (user_id) DO UPDATE SET latest_version = ?2, recent_uploads = ?3"},
        {&insertBackup_,
         "INSERT INTO backups (user_id, version, received_at_ms, size, data) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&pruneBackups_, "DELETE FROM backups WHERE user_id = ?1 AND version <= ?2"},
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
    if (walFile_ >= 0) ::close(walFile_);
    statements_.clear();
    idleReaders_.clear();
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
    bool created = false;
    if (version < 0) {
        logSqlite(writer_, "read the schema version");
    } else if (version > kSchemaVersion) {
        logFormat("sqlite: %s has schema %d, newer than this server's %d", path_.c_str(), version,
                  kSchemaVersion);
    } else if (version == kSchemaVersion || !hasTables) {
        created = execute(kSchema);
    } else {
        created = execute(kFromSchema1);
    }
    if (created && execute("COMMIT")) return true;
    execute("ROLLBACK");
    return false;
}

bool SqliteStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(writer_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    logFormat("sqlite: %s", message ? message : sqlite3_errmsg(writer_));
    sqlite3_free(message);
    return false;
}

PutResult SqliteStore::put(const std::string& userId, const std::string& data, std::int64_t receivedAtMs) {
    PendingPut pending{&userId, &data, receivedAtMs, {}, {}};
    std::future<PutResult> stored = pending.done.get_future();
    queued_.put(std::move(pending));
    return stored.get();
}

void SqliteStore::writerLoop() {
    std::vector<PendingPut> batch;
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
    std::vector<PendingPut> synced;
    std::uint64_t logBytesSynced = 0;
    // A failed sync may have lost pages of the log while the system marks them written; later frames
    // follow them in the log, and recovery stops at the first lost one. So once a sync fails, no later
    // upload counts as durable either, and the store reports itself unhealthy until restarted.
    while (committed_.take(synced)) {
        // Everything these uploads committed was written to the log before this sync started.
        const std::uint64_t written = logBytesWritten_.load();
        const bool lost = logLost_.load();
        const bool durable = !lost && ::fdatasync(walFile_) == 0;
        if (!durable && !lost) {
            logLost_ = true;
            logFormat("sqlite: cannot sync the log of %s: %s", path_.c_str(), std::strerror(errno));
        }
        if (durable) {
            ++logSyncs_;
            uploadsSynced_ += synced.size();
            bytesSynced_ += written - logBytesSynced;
            logBytesSynced = written;
        }
        for (PendingPut& pending : synced) {
            if (!durable && pending.result.status == StoreStatus::Ok)
                pending.result = {StoreStatus::Unavailable, 0};
            pending.done.set_value(pending.result);
        }
    }
}

void SqliteStore::commitBatch(std::vector<PendingPut>& batch) {
    const auto failAll = [&batch] {
        for (PendingPut& pending : batch)
            pending.result = {StoreStatus::Unavailable, 0};
    };
    if (!execute("BEGIN IMMEDIATE")) return failAll();
    for (PendingPut& pending : batch) {
        pending.result = putInTransaction(pending);
        if (pending.result.status != StoreStatus::Unavailable) continue;
        // The group fails as one. The errors that fail a write (a full disk, an I/O error, a lack of
        // memory) can roll back the whole transaction, and with it the uploads already put; and
        // undoing one upload alone would take a savepoint around each, which copies every page an
        // upload changes. The uploads after it must not go on outside the transaction either (each
        // would commit on its own, and be answered as failed).
        logFormat("sqlite: a group of %zu uploads was rolled back", batch.size());
        if (!sqlite3_get_autocommit(writer_)) execute("ROLLBACK");
        return failAll();
    }
    if (!execute("COMMIT")) {
        // An I/O error may have rolled the transaction back already.
        if (!sqlite3_get_autocommit(writer_)) execute("ROLLBACK");
        failAll();
    }
}

PutResult SqliteStore::putInTransaction(const PendingPut& pending) {
    const std::string& userId = *pending.userId;
    const std::int64_t windowStart = pending.receivedAtMs - kRateWindowMs;
    Statement& player = readPlayer_->begin().bind(1, userId);
    const int found = player.step();
    if (found != SQLITE_ROW && found != SQLITE_DONE) {
        logSqlite(writer_, "read a player");
        return {StoreStatus::Unavailable, 0};
    }
    std::int64_t version = 1;
    std::vector<std::int64_t> recent;
    if (found == SQLITE_ROW) {
        version = sqlite3_column_int64(player.handle, 0) + 1;
        for (const std::int64_t at :
             decodeTimes(sqlite3_column_blob(player.handle, 1), sqlite3_column_bytes(player.handle, 1))) {
            if (at > windowStart) recent.push_back(at);
        }
    }
    player.begin();
    if (static_cast<std::int64_t>(recent.size()) >= limits_.uploadsPerMinute) {
        return {StoreStatus::RateLimited, 0};
    }
    recent.push_back(pending.receivedAtMs);
    const std::string recentBytes = encodeTimes(recent);

    const bool written =
        writePlayer_->begin().bind(1, userId).bind(2, version).bindBlob(3, recentBytes).step() ==
            SQLITE_DONE &&
        insertBackup_->begin()
                .bind(1, userId)
                .bind(2, version)
                .bind(3, pending.receivedAtMs)
                .bind(4, static_cast<std::int64_t>(pending.data->size()))
                .bindBlob(5, *pending.data)
                .step() == SQLITE_DONE &&
        (version <= limits_.history ||
         pruneBackups_->begin().bind(1, userId).bind(2, version - limits_.history).step() == SQLITE_DONE);
    for (Statement* statement : {writePlayer_, insertBackup_, pruneBackups_})
        statement->begin();
    if (!written) {
        logSqlite(writer_, "store a backup");
        return {StoreStatus::Unavailable, 0};
    }
    return {StoreStatus::Ok, version};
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

GetResult SqliteStore::get(const std::string& userId, std::int64_t version) {
    GetResult result;
    Reader reader = takeReader();
    if (!reader) return result;
    Statement statement;
    const char* sql = version == 0
                          ? "SELECT version, received_at_ms, size, data FROM backups WHERE user_id = ?1 "
                            "ORDER BY version DESC LIMIT 1"
                          : "SELECT version, received_at_ms, size, data FROM backups WHERE user_id = ?1 "
                            "AND version = ?2";
    if (sqlite3_prepare_v2(reader.get(), sql, -1, &statement.handle, nullptr) != SQLITE_OK) {
        logSqlite(reader.get(), "prepare a read");
        return result;
    }
    statement.bind(1, userId);
    if (version != 0) statement.bind(2, version);
    const int step = statement.step();
    if (step == SQLITE_ROW) {
        result.status = StoreStatus::Ok;
        result.info = {sqlite3_column_int64(statement.handle, 0), sqlite3_column_int64(statement.handle, 1),
                       sqlite3_column_int64(statement.handle, 2)};
        const void* bytes = sqlite3_column_blob(statement.handle, 3);
        const int length = sqlite3_column_bytes(statement.handle, 3);
        if (bytes != nullptr)
            result.data.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
    } else if (step == SQLITE_DONE) {
        result.status = StoreStatus::NotFound;
    } else {
        logSqlite(reader.get(), "read a backup");
    }
    statement.begin();
    returnReader(std::move(reader));
    return result;
}

HistoryResult SqliteStore::history(const std::string& userId) {
    HistoryResult result;
    Reader reader = takeReader();
    if (!reader) return result;
    Statement statement;
    if (sqlite3_prepare_v2(
            reader.get(),
            "SELECT version, received_at_ms, size FROM backups WHERE user_id = ?1 ORDER BY version", -1,
            &statement.handle, nullptr) != SQLITE_OK) {
        logSqlite(reader.get(), "prepare a read");
        return result;
    }
    statement.bind(1, userId);
    int step;
    while ((step = statement.step()) == SQLITE_ROW) {
        result.versions.push_back({sqlite3_column_int64(statement.handle, 0),
                                   sqlite3_column_int64(statement.handle, 1),
                                   sqlite3_column_int64(statement.handle, 2)});
    }
    if (step == SQLITE_DONE) {
        result.status = result.versions.empty() ? StoreStatus::NotFound : StoreStatus::Ok;
    } else {
        logSqlite(reader.get(), "read a history");
        result.versions.clear();
    }
    statement.begin();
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

bool SqliteStore::healthy() {
    if (logLost_) return false;
    Reader reader = takeReader();
    if (!reader) return false;
    const bool ok =
        sqlite3_exec(reader.get(), "SELECT 1 FROM players LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) logSqlite(reader.get(), "health check");
    returnReader(std::move(reader));
    return ok;
}

}  // namespace gameserver
