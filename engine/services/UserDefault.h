// Stored settings: a typed key-value store in an SQLite database in the user's data directory, where
// every write is one durable transaction, so a crash never leaves a half-written value.
#pragma once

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

    // Reads give the default when the key holds no value (or the store could not be opened).
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);

    // Each write is committed and synced before it returns; false (and a message on stderr) when
    // it could not be stored.
    bool setStringForKey(const std::string& key, const std::string& value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setBoolForKey(const std::string& key, bool value);
    // Several texts in one transaction: after a crash either all of them are stored or none is.
    bool setStringsForKeys(const std::vector<std::pair<std::string, std::string>>& values);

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
    // Runs read(statement) on the key's stored value, or gives the default when there is none.
    template <typename T, typename Read>
    T readValue(const std::string& key, T defaultValue, Read&& read);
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
