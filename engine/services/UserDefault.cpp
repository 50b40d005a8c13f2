/*
 * Keeps settings as key and value rows in one SQLite table and checks a value's stored type when
 * it is read. Construction opens the file, moves it aside and retries once if it is proven
 * damaged, and otherwise falls back to a store in memory. Typed reads go through readValue() to
 * lookUp(), and single writes through writeValue(). These share statements prepared once per
 * connection, so each operation must reset its statement before the next one starts.
 */
#include "engine/services/UserDefault.h"
#include "engine/base/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/services/FileUtils.h"

namespace eng {

namespace {

constexpr const char* kDefaultFileName = "UserDefault.sqlite";
// How long an operation waits for a lock another connection holds before it gives up.
constexpr int kBusyTimeoutMs = 2000;

// Returned by reference so that getInstance() can fill the slot and destroyInstance() can empty
// it.
UserDefault*& instanceSlot() {
    static UserDefault* instance = nullptr;
    return instance;
}

std::string& pathOverride() {
    static std::string path;
    return path;
}

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Only these two answers prove that the file itself is damaged; any other failure (a lock held by
// another process, no free file descriptor, no memory, a read-only folder) may pass by itself.
bool provesDamage(int status) {
    // SQLite keeps the primary code in the low byte of an extended one: 267 & 0xff is 11, which is
    // SQLITE_CORRUPT.
    const int primary = status & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite's own structural check of the file: Opened when it passes, Damaged when it finds damage,
// Unavailable when it could not run to the end.
UserDefault::OpenResult quickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int status = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    UserDefault::OpenResult result = UserDefault::OpenResult::Unavailable;
    if (status == SQLITE_OK) {
        // A sound file gives a single row "ok" and a damaged one gives rows describing the
        // problems, so the first row decides.
        status = sqlite3_step(statement);
        if (status == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            const bool ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
            result = ok ? UserDefault::OpenResult::Opened : UserDefault::OpenResult::Damaged;
        }
    }
    sqlite3_finalize(statement);
    // Damage can also stop the check itself, which then ends in an error code instead of a row.
    if (result == UserDefault::OpenResult::Unavailable && provesDamage(status))
        result = UserDefault::OpenResult::Damaged;
    return result;
}

// Widening is allowed but not narrowing: a stored integer 3 may be read as the number 3.0, yet a
// stored 3.0 is not accepted as an integer.
bool holdsKind(UserDefault::ValueKind kind, int type) {
    switch (kind) {
        case UserDefault::ValueKind::Text:
            return type == SQLITE_TEXT;
        case UserDefault::ValueKind::Integer:
            return type == SQLITE_INTEGER;
        case UserDefault::ValueKind::Number:
            return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }
    return false;
}

const char* kindName(UserDefault::ValueKind kind) {
    switch (kind) {
        case UserDefault::ValueKind::Text:
            return "a text";
        case UserDefault::ValueKind::Integer:
            return "an integer";
        case UserDefault::ValueKind::Number:
            return "a number";
    }
    return "a value";
}

const char* storedKindName(int type) {
    switch (type) {
        case SQLITE_TEXT:
            return "a text";
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real number";
        // lookUp() answers a NULL before the type gets this far, which leaves blobs.
        default:
            return "binary data";
    }
}

// A name beside the file that no earlier moved-aside copy uses.
std::string asideName(const std::string& path) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code error;
    // The stamp counts whole seconds, so a second copy made in the same second gets "-2" and a
    // third "-3".
    for (int n = 2; std::filesystem::exists(name, error); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the database and its journal files aside so that a fresh store can start; nothing is deleted.
bool moveAside(const std::string& path) {
    const std::string aside = asideName(path);
    std::error_code error;
    // The database goes first: if it cannot be moved, its journal files stay beside it and the set
    // remains together.
    std::filesystem::rename(path, aside, error);
    if (error) {
        eng::logError("UserDefault: cannot move damaged settings database %s aside: %s", path.c_str(),
                      error.message().c_str());
        return false;
    }
    // Each suffix is put after the new name because SQLite looks for a database's journal under
    // exactly that name. The moved copy can thus still be opened with its journal; a failure here
    // does not undo the move.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    eng::logError("UserDefault: settings database %s is damaged; moved it to %s and started a new one",
                  path.c_str(), aside.c_str());
    return true;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    UserDefault*& instance = instanceSlot();
    // The path is read only when the instance is made, so a change of path needs a new instance.
    if (!instance) instance = new UserDefault(getDatabasePath());
    return instance;
}

void UserDefault::destroyInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

void UserDefault::setDatabasePath(const std::string& path) {
    // Closes the old database before the path changes; the next getInstance() opens the new one.
    // Pointers from earlier getInstance() calls are dangling after this. An empty path selects the
    // default file again.
    destroyInstance();
    pathOverride() = path;
}

std::string UserDefault::getDatabasePath() {
    if (!pathOverride().empty()) return pathOverride();
    return FileUtils::getInstance()->getWritablePath() + kDefaultFileName;
}

UserDefault::UserDefault(const std::string& path) {
    OpenResult result = openFile(path);
    // openFile() has closed its connection by the time it reports damage, so the file can be
    // renamed. The retry happens once: a second Damaged result leads to the fallback, not to
    // another move.
    if (result == OpenResult::Damaged && moveAside(path)) result = openFile(path);
    if (result == OpenResult::Opened) return;
    // The file may be healthy: it stays as it is and is tried again at the next start.
    eng::logError(
        "UserDefault: cannot open settings database %s (%s); it is left as it is and tried "
        "again at the next start, and settings are kept in memory for this run",
        path.c_str(), openError_.c_str());
    openFallback();
}

UserDefault::~UserDefault() {
    close();
}

// Opens and verifies the file, leaving db_ and the statements ready on Opened and closed
// otherwise. Each step runs only if the one before succeeded, so status keeps the first failure
// for the decision between Damaged and Unavailable.
UserDefault::OpenResult UserDefault::openFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure is not examined here: without the folder, the open below fails and reports it. A
    // bare file name has no parent to create.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    OpenResult result = OpenResult::Unavailable;
    int status = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (status == SQLITE_OK) status = sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // This already reads the file, so one that is not a database can fail here with SQLITE_NOTADB,
    // which the test further down turns into Damaged.
    if (status == SQLITE_OK) status = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK) status = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK) {
        result = quickCheck(db_);
        if (result == OpenResult::Opened && !prepareStore()) result = OpenResult::Unavailable;
        // quickCheck() and prepareStore() return no SQLite code, so the latest one is fetched from
        // the connection. A CREATE TABLE that fails with SQLITE_CORRUPT is then still recognised
        // as damage.
        status = sqlite3_errcode(db_);
    }
    if (result == OpenResult::Unavailable && provesDamage(status)) result = OpenResult::Damaged;
    if (result == OpenResult::Opened) {
        persistent_ = true;
        return result;
    }
    if (result == OpenResult::Damaged) {
        openError_ = "the file is damaged";
    } else {
        // Copied before close(), because the message text belongs to the connection. Without a
        // connection only the general text for the code is available.
        openError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
    }
    close();
    return result;
}

void UserDefault::openFallback() {
    persistent_ = false;
    // If even this fails, close() leaves the connection and statements null. The operations test
    // for that and report failure, give defaults or return an empty list.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !prepareStore()) close();
}

bool UserDefault::prepareStore() {
    // The table has to exist before the statements are prepared, since SQLite resolves its name at
    // that point. The value column has no declared type, so SQLite stores a value as it was bound:
    // the text "5" stays text, which the type checks on reading depend on. If a later step fails,
    // the statements already prepared are left for close() to release.
    return execute(db_, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value)") &&
           sqlite3_prepare_v2(db_, "SELECT value FROM data WHERE key = ?1", -1, &select_, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2)", -1, &upsert_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM data WHERE key = ?1", -1, &delete_, nullptr) == SQLITE_OK;
}

void UserDefault::close() {
    // Statements go first, as sqlite3_close() refuses to close a connection that still has some.
    // Finalizing null does nothing, so this also works after a partial open or a second call.
    for (sqlite3_stmt** statement : {&select_, &upsert_, &delete_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// Runs the shared SELECT for one key and hands a non-NULL value to take, which decides the status.
// take must copy what it needs, because the row is gone once the statement is reset. A stored NULL
// counts as absent.
template <typename Take>
UserDefault::ReadStatus UserDefault::lookUp(const std::string& key, Take&& take) {
    // Without even a store in memory nothing can be read, nor said to be absent.
    if (!select_) return ReadStatus::Failed;
    // Parameters are numbered from 1 but result columns from 0. SQLITE_TRANSIENT makes SQLite take
    // its own copy of the key.
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int status = sqlite3_step(select_);
    ReadStatus result = ReadStatus::Failed;
    if (status == SQLITE_ROW) {
        const int type = sqlite3_column_type(select_, 0);
        result = type == SQLITE_NULL ? ReadStatus::Absent : take(select_, type);
    } else if (status == SQLITE_DONE) {
        result = ReadStatus::Absent;
    }
    if (result == ReadStatus::Failed)
        eng::logError("UserDefault: cannot read key %s: %s", key.c_str(), sqlite3_errmsg(db_));
    // Without the reset, the next bind on this statement would be refused and its read transaction
    // would stay open.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return result;
}

// Adds the type check to lookUp(). With the text "5" stored, an integer read logs the mismatch and
// gives Absent, not 5 and not Failed.
template <typename T, typename Extract>
UserDefault::Read<T> UserDefault::readValue(const std::string& key, ValueKind kind, Extract&& extract) {
    Read<T> result;
    result.status = lookUp(key, [&](sqlite3_stmt* statement, int type) {
        if (!holdsKind(kind, type)) {
            // Read as absent, so that the caller's fallback applies rather than a converted value.
            eng::logError("UserDefault: key %s holds %s where %s is expected; it reads as absent",
                          key.c_str(), storedKindName(type), kindName(kind));
            return ReadStatus::Absent;
        }
        // extract fills result.value through the captured reference, while the status travels back
        // as lookUp()'s return value.
        return extract(statement, result.value) ? ReadStatus::Found : ReadStatus::Failed;
    });
    return result;
}

// Stores one value through the shared upsert; bind supplies parameter 2 and with it the stored
// type. An existing key is replaced, even by a value of another type. Within setStringsForKeys()
// the write joins that transaction and lasts only once it commits.
template <typename Bind>
bool UserDefault::writeValue(const std::string& key, Bind&& bind) {
    if (!upsert_) return false;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bind(upsert_, 2);
    // One statement outside any explicit transaction: SQLite commits it on its own, synced to disk
    // (synchronous=FULL) before the step returns.
    const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
    if (!ok) eng::logError("UserDefault: cannot store key %s: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return ok;
}

UserDefault::Read<std::string> UserDefault::readStringForKey(const std::string& key) {
    return readValue<std::string>(key, ValueKind::Text, [this](sqlite3_stmt* statement, std::string& value) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // A text whose copy could not be made (no memory) was not read.
        if (!text && sqlite3_errcode(db_) == SQLITE_NOMEM) return false;
        // The text is fetched before its length, so the byte count refers to the converted form.
        // Assigning by length keeps zero bytes inside the value.
        value.assign(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        return true;
    });
}

UserDefault::Read<std::int64_t> UserDefault::readInteger64ForKey(const std::string& key) {
    return readValue<std::int64_t>(key, ValueKind::Integer, [](sqlite3_stmt* statement, std::int64_t& value) {
        value = sqlite3_column_int64(statement, 0);
        return true;
    });
}

UserDefault::Read<double> UserDefault::readDoubleForKey(const std::string& key) {
    return readValue<double>(key, ValueKind::Number, [](sqlite3_stmt* statement, double& value) {
        value = sqlite3_column_double(statement, 0);
        return true;
    });
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Read<std::string> read = readStringForKey(key);
    // Absent and Failed both give the default here; a caller that must tell them apart uses
    // readStringForKey().
    return read.status == ReadStatus::Found ? std::move(read.value) : defaultValue;
}

std::int64_t UserDefault::getInteger64ForKey(const std::string& key, std::int64_t defaultValue) {
    const Read<std::int64_t> read = readInteger64ForKey(key);
    return read.status == ReadStatus::Found ? read.value : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Read<std::int64_t> read = readInteger64ForKey(key);
    if (read.status != ReadStatus::Found) return defaultValue;
    // A stored 3000000000 exceeds the 2147483647 of a 32-bit int, so the default is returned
    // rather than a wrapped number; getInteger64ForKey() still gives it in full.
    if (read.value < std::numeric_limits<int>::min() || read.value > std::numeric_limits<int>::max()) {
        eng::logError("UserDefault: key %s holds %lld, outside the range of an int; it reads as absent",
                      key.c_str(), static_cast<long long>(read.value));
        return defaultValue;
    }
    return static_cast<int>(read.value);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    // A float widens to double exactly, so the default comes back unchanged.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Read<double> read = readDoubleForKey(key);
    return read.status == ReadStatus::Found ? read.value : defaultValue;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Read<std::int64_t> read = readInteger64ForKey(key);
    // Nonzero integers count as true, so a stored 2 does as well, although setBoolForKey() writes
    // only 1 or 0.
    return read.status == ReadStatus::Found ? read.value != 0 : defaultValue;
}

bool UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    return writeValue(key, [&value](sqlite3_stmt* statement, int index) {
        sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

// Applies all the changes or none. Writes run before deletions, so a key in both lists ends up
// deleted, and of two values for the same key the later one stays.
bool UserDefault::setStringsForKeys(const std::vector<std::pair<std::string, std::string>>& values,
                                    const std::vector<std::string>& deletedKeys) {
    if (!db_) return false;
    const size_t changes = values.size() + deletedKeys.size();
    // IMMEDIATE takes the write lock now, so a busy database is met here, after the busy timeout,
    // and not halfway through the changes.
    if (!execute(db_, "BEGIN IMMEDIATE")) {
        eng::logError("UserDefault: cannot start storing %zu keys: %s", changes, sqlite3_errmsg(db_));
        return false;
    }
    bool ok = true;
    // After the first failure ok stays false and the remaining keys are skipped; the failing call
    // has logged its own error.
    for (const auto& [key, value] : values)
        ok = ok && setStringForKey(key, value);
    for (const std::string& key : deletedKeys)
        ok = ok && deleteValueForKey(key);
    if (ok && execute(db_, "COMMIT")) return true;
    if (ok) eng::logError("UserDefault: cannot commit %zu keys: %s", changes, sqlite3_errmsg(db_));
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then be refused.
    execute(db_, "ROLLBACK");
    return false;
}

std::vector<std::string> UserDefault::getKeysWithPrefix(const std::string& prefix) {
    std::vector<std::string> keys;
    if (!db_) return keys;
    sqlite3_stmt* statement = nullptr;
    // Comparing with substr() takes the prefix literally and by case, whereas LIKE would treat "_"
    // and "%" as wildcards. An empty prefix matches all keys.
    int status =
        sqlite3_prepare_v2(db_, "SELECT key FROM data WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key", -1,
                           &statement, nullptr);
    if (status == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (key) keys.emplace_back(key, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        }
    }
    // A complete listing ends in SQLITE_DONE, so this catches both a failed prepare and a failed
    // step. Keys gathered before a failed step are still returned.
    if (status != SQLITE_DONE)
        eng::logError("UserDefault: cannot list keys starting with %s: %s", prefix.c_str(),
                      sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    return keys;
}

bool UserDefault::setIntegerForKey(const std::string& key, int value) {
    return setInteger64ForKey(key, value);
}

bool UserDefault::setInteger64ForKey(const std::string& key, std::int64_t value) {
    return writeValue(
        key, [value](sqlite3_stmt* statement, int index) { sqlite3_bind_int64(statement, index, value); });
}

bool UserDefault::setFloatForKey(const std::string& key, float value) {
    // Stored as a double: 0.1f becomes about 0.100000001490116, which getFloatForKey() narrows
    // back to the same float.
    return setDoubleForKey(key, value);
}

bool UserDefault::setDoubleForKey(const std::string& key, double value) {
    return writeValue(
        key, [value](sqlite3_stmt* statement, int index) { sqlite3_bind_double(statement, index, value); });
}

bool UserDefault::setBoolForKey(const std::string& key, bool value) {
    // Booleans share the integer type, so getIntegerForKey() can read them too.
    return setIntegerForKey(key, value ? 1 : 0);
}

bool UserDefault::hasKey(const std::string& key) {
    // The type is not looked at, so a key can exist while a typed getter still gives its default.
    // A failed read also answers false.
    return lookUp(key, [](sqlite3_stmt*, int) { return ReadStatus::Found; }) == ReadStatus::Found;
}

bool UserDefault::deleteValueForKey(const std::string& key) {
    if (!delete_) return false;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // A DELETE that matches no row also ends in SQLITE_DONE, so removing an absent key succeeds.
    const bool ok = sqlite3_step(delete_) == SQLITE_DONE;
    if (!ok) eng::logError("UserDefault: cannot delete key %s: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    return ok;
}

}  // namespace eng
