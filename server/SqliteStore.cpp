#include "server/SqliteStore.h"

#include <filesystem>
#include <system_error>

#include "server/ServerLog.h"

namespace gameserver {

namespace {

constexpr std::int64_t kRateWindowMs = 60 * 1000;
// Bounds how long one transaction holds the uploads that queued behind it.
constexpr std::size_t kMaxBatch = 256;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    "  user_id TEXT PRIMARY KEY,"
    "  latest_version INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS backups ("
    "  user_id TEXT NOT NULL,"
    "  version INTEGER NOT NULL,"
    "  received_at_ms INTEGER NOT NULL,"
    "  size INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (user_id, version));"
    "CREATE TABLE IF NOT EXISTS recent_uploads ("
    "  user_id TEXT NOT NULL,"
    "  received_at_ms INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS recent_uploads_by_user ON recent_uploads (user_id, received_at_ms);";

void logSqlite(sqlite3* db, const char* what) {
    logFormat("sqlite: %s: %s", what, sqlite3_errmsg(db));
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
    if (sqlite3_open_v2(path_.c_str(), &writer_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        logFormat("sqlite: cannot open %s: %s", path_.c_str(),
                  writer_ ? sqlite3_errmsg(writer_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(writer_, 5000);
    // WAL lets reads run beside the writer; FULL makes every commit durable before it returns.
    if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL") || !execute(kSchema)) {
        return false;
    }
    struct Prepared {
        Statement** slot;
        const char* sql;
    };
    const Prepared prepared[] = {
        {&countRecent_, "SELECT count(*) FROM recent_uploads WHERE user_id = ?1 AND received_at_ms > ?2"},
        {&nextVersion_,
         "INSERT INTO players (user_id, latest_version) VALUES (?1, 1) "
         "ON CONFLICT (user_id) DO UPDATE SET latest_version = latest_version + 1 RETURNING latest_version"},
        {&insertBackup_,
         "INSERT INTO backups (user_id, version, received_at_ms, size, data) VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&pruneBackups_, "DELETE FROM backups WHERE user_id = ?1 AND version <= ?2"},
        {&insertRecent_, "INSERT INTO recent_uploads (user_id, received_at_ms) VALUES (?1, ?2)"},
        {&pruneRecent_, "DELETE FROM recent_uploads WHERE user_id = ?1 AND received_at_ms <= ?2"},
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
    return true;
}

SqliteStore::~SqliteStore() {
    if (writerThread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        writerThread_.join();
    }
    statements_.clear();
    idleReaders_.clear();
    sqlite3_close_v2(writer_);
}

bool SqliteStore::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(writer_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    logFormat("sqlite: %s", message ? message : sqlite3_errmsg(writer_));
    sqlite3_free(message);
    return false;
}

PutResult SqliteStore::put(const std::string& userId, const std::string& data, std::int64_t receivedAtMs) {
    PendingPut pending{&userId, &data, receivedAtMs, {}, false};
    std::unique_lock lock(mutex_);
    queue_.push_back(&pending);
    queued_.notify_one();
    committed_.wait(lock, [&] { return pending.done; });
    return pending.result;
}

void SqliteStore::writerLoop() {
    std::vector<PendingPut*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        commitBatch(batch);
        {
            std::lock_guard lock(mutex_);
            for (PendingPut* pending : batch)
                pending->done = true;
        }
        committed_.notify_all();
        batch.clear();
    }
}

void SqliteStore::commitBatch(const std::vector<PendingPut*>& batch) {
    if (!execute("BEGIN IMMEDIATE")) {
        for (PendingPut* pending : batch)
            pending->result = {StoreStatus::Unavailable, 0};
        return;
    }
    for (PendingPut* pending : batch) {
        // Each upload in its own savepoint, so one that fails does not take the others with it.
        execute("SAVEPOINT upload");
        pending->result = putInTransaction(*pending);
        if (pending->result.status == StoreStatus::Unavailable) execute("ROLLBACK TO upload");
        execute("RELEASE upload");
    }
    if (!execute("COMMIT")) {
        execute("ROLLBACK");
        for (PendingPut* pending : batch)
            pending->result = {StoreStatus::Unavailable, 0};
    }
}

PutResult SqliteStore::putInTransaction(const PendingPut& pending) {
    const std::string& userId = *pending.userId;
    const std::int64_t windowStart = pending.receivedAtMs - kRateWindowMs;
    Statement& count = countRecent_->begin().bind(1, userId).bind(2, windowStart);
    const bool counted = count.step() == SQLITE_ROW;
    const std::int64_t recent = counted ? sqlite3_column_int64(count.handle, 0) : 0;
    count.begin();
    if (!counted) {
        logSqlite(writer_, "count recent uploads");
        return {StoreStatus::Unavailable, 0};
    }
    if (recent >= limits_.uploadsPerMinute) return {StoreStatus::RateLimited, 0};

    Statement& next = nextVersion_->begin().bind(1, userId);
    const bool numbered = next.step() == SQLITE_ROW;
    const std::int64_t version = numbered ? sqlite3_column_int64(next.handle, 0) : 0;
    next.begin();
    if (!numbered) {
        logSqlite(writer_, "number the version");
        return {StoreStatus::Unavailable, 0};
    }

    const bool written =
        insertBackup_->begin()
                .bind(1, userId)
                .bind(2, version)
                .bind(3, pending.receivedAtMs)
                .bind(4, static_cast<std::int64_t>(pending.data->size()))
                .bindBlob(5, *pending.data)
                .step() == SQLITE_DONE &&
        pruneBackups_->begin().bind(1, userId).bind(2, version - limits_.history).step() == SQLITE_DONE &&
        insertRecent_->begin().bind(1, userId).bind(2, pending.receivedAtMs).step() == SQLITE_DONE &&
        pruneRecent_->begin().bind(1, userId).bind(2, windowStart).step() == SQLITE_DONE;
    for (Statement* statement : {insertBackup_, pruneBackups_, insertRecent_, pruneRecent_})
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
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        logFormat("sqlite: cannot open %s to read: %s", path_.c_str(),
                  db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return Reader(db);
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

bool SqliteStore::healthy() {
    Reader reader = takeReader();
    if (!reader) return false;
    const bool ok =
        sqlite3_exec(reader.get(), "SELECT 1 FROM players LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) logSqlite(reader.get(), "health check");
    returnReader(std::move(reader));
    return ok;
}

}  // namespace gameserver
