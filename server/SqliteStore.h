// The embedded store: one SQLite file in WAL mode. Writes from all request threads (uploads, restore
// codes issued and used) go to one writer thread, which commits whatever has queued up as one
// transaction (group commit). A syncer thread syncs the log for each committed group, while the writer
// commits the next, and only then answers its writes, so nothing is acknowledged before it is on disk; a
// checkpointer thread copies the log into the database file in the background. Reads use their own
// connections and never wait for the writer.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/BackupStore.h"
#include "server/Handoff.h"

namespace gameserver {

class SqliteStore final : public BackupStore {
public:
    // Creates the file (and its folder) and the schema when missing. Null, logged, on failure.
    static std::unique_ptr<SqliteStore> open(const std::string& path, const StoreLimits& limits);
    // Commits what is queued, then closes.
    ~SqliteStore() override;

    PutResult put(const std::string& userId, const std::string& data, const std::string& goods,
                  const std::string& keyDigest, std::int64_t receivedAtMs) override;
    GetResult get(const std::string& userId, std::int64_t version) override;
    HistoryResult history(const std::string& userId) override;
    IssueResult issueRestoreCode(const CodeIssue& issue) override;
    GetResult redeemRestoreCode(const std::string& codeDigest, std::int64_t nowMs) override;
    bool healthy() override;
    // How the group commits go: syncs of the log, and the uploads and log bytes each made durable.
    std::string metrics() const override;

private:
    // Runs on the writer thread inside a group's transaction; Unavailable, with the reason set, when
    // the database fails, which fails the whole group.
    using Write = std::function<StoreStatus(std::string& failure)>;
    // A write waiting for the writer. What it refers to belongs to the waiting request thread, which
    // keeps it until the promise is kept; the promise wakes that thread alone.
    struct PendingWrite {
        Write write;
        StoreStatus status = StoreStatus::Unavailable;
        std::promise<StoreStatus> done;
    };
    struct Upload {
        const std::string& userId;
        const std::string& data;
        const std::string& goods;
        const std::string& keyDigest;
        std::int64_t receivedAtMs;
    };
    struct Statement;
    struct PlayerRead;
    struct ReaderDeleter {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    using Reader = std::unique_ptr<sqlite3, ReaderDeleter>;

    SqliteStore(std::string path, const StoreLimits& limits);
    bool start();
    void writerLoop();
    void syncerLoop();
    void checkpointerLoop();
    // The writer's commit hook: asks for a checkpoint as the log grows.
    static int onCommit(void* self, sqlite3* db, const char* schema, int frames);
    // Queues a write and waits until its group is committed and synced: its status, or Unavailable
    // when the group failed.
    StoreStatus runWrite(Write write);
    void commitBatch(std::vector<PendingWrite>& batch);
    // In the writer's transaction; Unavailable, with failure set to why, when the database fails.
    PutResult putInTransaction(const Upload& upload, std::string& failure);
    IssueResult issueInTransaction(const CodeIssue& issue, std::string& failure);
    GetResult redeemInTransaction(const std::string& codeDigest, std::int64_t nowMs, std::string& failure);
    // Whether the database and its log are still the files at their paths. A file removed or replaced
    // while open takes every later commit with it (a restart opens what is at the path), so from the
    // first time they are not, the store refuses uploads, with one log line.
    bool filesInPlace();
    // Creates the tables, or brings a file of an earlier schema up to date; refuses a newer one.
    bool createSchema();
    // From schema 2: lists each player's renumbered backups in its row.
    bool keepRenumberedBackups();
    bool execute(const char* sql);

    Reader takeReader();
    void returnReader(Reader reader);

    const std::string path_;
    const StoreLimits limits_;
    sqlite3* writer_ = nullptr;  // used by the writer thread only, once started
    std::vector<std::unique_ptr<Statement>> statements_;
    Statement* readPlayer_ = nullptr;
    Statement* writePlayer_ = nullptr;
    Statement* insertBackup_ = nullptr;
    Statement* deleteBackup_ = nullptr;
    Statement* readReceivedAt_ = nullptr;
    Statement* readPinned_ = nullptr;
    Statement* readBackup_ = nullptr;
    Statement* readVersion_ = nullptr;
    Statement* countCodes_ = nullptr;
    Statement* sweepCodes_ = nullptr;
    Statement* insertCode_ = nullptr;
    Statement* useCode_ = nullptr;

    // Uploads waiting for the writer; committed ones waiting for the log to reach the disk; requests
    // for a checkpoint (the log's size in pages).
    Handoff<PendingWrite> queued_;
    Handoff<PendingWrite> committed_;
    Handoff<int> checkpointsAsked_;
    std::thread writerThread_;
    std::thread syncerThread_;
    std::thread checkpointerThread_;
    std::string databasePath_;  // as SQLite resolved the path given
    std::string logPath_;
    int databaseFile_ = -1;  // the database, opened to tell whether it is still at its path
    int walFile_ = -1;       // the log, opened to sync it and for the same
    // Set for good once no upload may be acknowledged: a sync of the log failed, or the files left
    // their paths.
    std::atomic<bool> refusing_{false};
    // When the last group commit failed (steady clock, ms), 0 once one succeeds.
    std::atomic<std::int64_t> lastFailedCommitMs_{0};
    std::int64_t frameBytes_ = 0;  // a page of the file and its frame header in the log
    int framesInLog_ = 0;          // as the writer's last commit left the log
    std::atomic<std::uint64_t> logBytesWritten_{0};
    std::atomic<std::uint64_t> logSyncs_{0};
    std::atomic<std::uint64_t> uploadsSynced_{0};
    std::atomic<std::uint64_t> bytesSynced_{0};
    sqlite3* checkpointer_ = nullptr;  // used by the checkpointer thread only, once started

    std::mutex readersMutex_;
    std::vector<Reader> idleReaders_;
};

}  // namespace gameserver
