// Stored settings: a typed key-value store in an SQLite database in the user's data directory, where
// every write is one durable transaction, so a crash never leaves a half-written value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class UserDefault {
public:
    // The store, opened on first use at getDatabasePath(). A file proved damaged (SQLite finds it is
    // not a database or corrupt, or its quick check fails) is renamed "<file>.damaged-<time>" (with
    // its -wal/-shm and a logged line) and a fresh one is started. Any other failure to open (a lock
    // held elsewhere, no free file descriptor) leaves the file untouched: the values live in memory
    // for this run, with a logged line, and the file is tried again at the next opening.
    static UserDefault* getInstance();
    // Closes the store; the next getInstance() opens it again.
    static void destroyInstance();
    // Database file to use from the next opening on (closes the open store). Empty text restores
    // the default, "UserDefault.sqlite" in FileUtils' writable path.
    static void setDatabasePath(const std::string& path);
    static std::string getDatabasePath();

    // The kinds a stored value can be read as: a number is an integer or a real number.
    enum class ValueKind { Text, Integer, Number };
    // What a read found: a value, no value (absent, also a value of another kind, which is logged),
    // or nothing because the store could not be read (logged; a value may well be there).
    enum class ReadStatus { Found, Absent, Failed };
    template <typename T>
    struct Read {
        ReadStatus status = ReadStatus::Absent;
        T value{};
    };
    // For callers that must not take a failed read for an absent value (and overwrite it).
    Read<std::string> readStringForKey(const std::string& key);
    Read<std::int64_t> readInteger64ForKey(const std::string& key);
    Read<double> readDoubleForKey(const std::string& key);

    // Reads give the default when the key holds no value of that kind or could not be read.
    // Integers are stored as 64-bit; getIntegerForKey gives the default (with a logged line) for a
    // value outside the range of an int rather than a wrapped one.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::int64_t getInteger64ForKey(const std::string& key, std::int64_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);

    // Each write is committed and synced before it returns; false (and a message on stderr) when
    // it could not be stored.
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setInteger64ForKey(const std::string& key, std::int64_t value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setBoolForKey(const std::string& key, bool value);
    // Several texts stored and keys deleted in one transaction: after a crash either all of it is
    // stored or none is.
    bool setStringsForKeys(const std::vector<std::pair<std::string, std::string>>& values,
                           const std::vector<std::string>& deletedKeys = {});
    // Every key that begins with the prefix, in ascending byte order.
    std::vector<std::string> getKeysWithPrefix(const std::string& prefix);

    // Whether the key holds a value of any kind.
    bool hasKey(const std::string& key);
    bool deleteValueForKey(const std::string& key);
    // Writes are already durable when they return; kept for callers that flush after a change.
    void flush() {}

    // False when no database file could be opened and the store fell back to memory for this run.
    bool isPersistent() const { return persistent_; }

    // How an attempt to open the database file ended.
    enum class OpenResult { Opened, Damaged, Unavailable };

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    explicit UserDefault(const std::string& path);
    ~UserDefault();

    // Opens and checks the file; on failure closes it again and leaves the reason in openError_.
    OpenResult openFile(const std::string& path);
    void openFallback();
    // Creates the table if needed and prepares the three statements.
    bool prepareStore();
    void close();
    // Looks the key up: no row or a null value is Absent, else take(statement, type) reads the value
    // and gives the status. A read that fails is logged.
    template <typename Take>
    ReadStatus lookUp(const std::string& key, Take&& take);
    // Reads the key's value when it is of that kind; extract(statement, value) copies it out and
    // says whether it could.
    template <typename T, typename Extract>
    Read<T> readValue(const std::string& key, ValueKind kind, Extract&& extract);
    // Stores the value that bind(statement, index) binds, in one committed transaction.
    template <typename Bind>
    bool writeValue(const std::string& key, Bind&& bind);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    bool persistent_ = false;
    std::string openError_;
};

}  // namespace eng
