// The embedded store: one SQLite file in WAL mode with full synchronous commits. Uploads from all
// request threads go to one writer thread, which commits whatever has queued up as one transaction
// (group commit), so concurrent uploads share one fsync instead of paying one each. Reads use their
// own connections and never wait for the writer.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/BackupStore.h"

namespace gameserver {

class SqliteStore final : public BackupStore {
public:
    // Creates the file (and its folder) and the schema when missing. Null, logged, on failure.
    static std::unique_ptr<SqliteStore> open(const std::string& path, const StoreLimits& limits);
    // Commits what is queued, then closes.
    ~SqliteStore() override;

    PutResult put(const std::string& userId, const std::string& data, std::int64_t receivedAtMs) override;
    GetResult get(const std::string& userId, std::int64_t version) override;
    HistoryResult history(const std::string& userId) override;
    bool healthy() override;

private:
    struct PendingPut {
        const std::string* userId;
        const std::string* data;
        std::int64_t receivedAtMs;
        PutResult result;
        bool done = false;
    };
    struct Statement;
    struct ReaderDeleter {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    using Reader = std::unique_ptr<sqlite3, ReaderDeleter>;

    SqliteStore(std::string path, const StoreLimits& limits);
    bool start();
    void writerLoop();
    void commitBatch(const std::vector<PendingPut*>& batch);
    PutResult putInTransaction(const PendingPut& pending);
    bool execute(const char* sql);

    Reader takeReader();
    void returnReader(Reader reader);

    const std::string path_;
    const StoreLimits limits_;
    sqlite3* writer_ = nullptr;  // used by the writer thread only, once started
    std::vector<std::unique_ptr<Statement>> statements_;
    Statement* countRecent_ = nullptr;
    Statement* nextVersion_ = nullptr;
    Statement* insertBackup_ = nullptr;
    Statement* pruneBackups_ = nullptr;
    Statement* insertRecent_ = nullptr;
    Statement* pruneRecent_ = nullptr;

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable committed_;
    std::deque<PendingPut*> queue_;
    bool stopping_ = false;
    std::thread writerThread_;

    std::mutex readersMutex_;
    std::vector<Reader> idleReaders_;
};

}  // namespace gameserver
