// The embedded store's own cases: a file written by an earlier server is brought up to date in place
// and keeps every backup, its numbering and its history, a file from a newer server is refused rather than
// misread, a file reached through a link has its real log synced, a log that fails to sync stops all
// acknowledgements, and a write to the log that fails mid-group fails that whole group.
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

// The server's environment for a fault of its log (tests/support/LogFault.cpp). Under the sanitizers
// their runtime would have to come first; the preloaded library does.
Environment withLogFault(const std::string& fault) {
    return {{"LD_PRELOAD", BRICKMOOR_LOG_FAULT_LIBRARY},
            {"BRICKMOOR_LOG_FAULT", fault},
            {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
}

// The lines of a server's log that contain text.
int linesWith(const std::string& log, const std::string& text) {
    int lines = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        if (std::string_view(log).substr(start, end - start).find(text) != std::string_view::npos) ++lines;
        start = end + 1;
    }
    return lines;
}

int statusOf(const httplib::Result& answer) {
    return answer ? answer->status : -1;
}

// A small tmpfs mounted on a folder for one test, so that its disk can be filled. Mounting takes root.
class SmallDisk {
public:
    explicit SmallDisk(std::string path) : path_(std::move(path)) {
        std::filesystem::create_directories(path_);
        if (::geteuid() != 0) {
            why_ = "filling a disk takes a small tmpfs, which only root can mount";
        } else if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") != 0) {
            why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (why_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted, else why not.
    const std::string& unavailable() const { return why_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file until the disk has no room left; true when it got there.
    bool fill() {
        std::FILE* filler = std::fopen(file("filler").c_str(), "w");
        if (filler == nullptr) return false;
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(filler);
        return full;
    }
    void makeRoom() { std::filesystem::remove(file("filler")); }

private:
    std::string path_;
    std::string why_;
};

class SqliteStoreTest : public StoreFixture {
protected:
    std::string databasePath() const { return databaseUrl_.substr(std::string("sqlite:").size()); }

    // Runs sql on the test's database file, as an earlier or a later server left it, or beside the
    // server.
    void runSql(sqlite3* db, const char* sql) {
        char* message = nullptr;
        const int done = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        EXPECT_EQ(done, SQLITE_OK) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    void prepareFile(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        runSql(db, sql);
        sqlite3_close(db);
    }
};

// Files as earlier servers left them: player 77 with versions 2 to 4 kept (1 pruned), player 8 with
// one. Both schemas kept the backups in the same table.
constexpr const char* kEarlierBackups =
    "CREATE TABLE backups (user_id TEXT NOT NULL, version INTEGER NOT NULL, received_at_ms INTEGER "
    "NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (user_id, version));"
    "INSERT INTO backups VALUES ('77', 3, 1700000003000, 8, 'older 3!');"
    "INSERT INTO backups VALUES ('8', 1, 1700000001500, 6, 'only 1');"
    "INSERT INTO backups VALUES ('77', 2, 1700000002000, 8, 'older 2!');"
    "INSERT INTO backups VALUES ('77', 4, 1700000004000, 8, 'older 4!');";

TEST_P(SqliteStoreTest, AFileOfAnEarlierSchemaKeepsItsBackupsNumberingAndHistory) {
    const struct {
        const char* schema;
        std::string sql;
    } cases[] = {
        {"first",
         std::string("PRAGMA journal_mode=WAL;"
                     "CREATE TABLE players (user_id TEXT PRIMARY KEY, latest_version INTEGER NOT NULL) "
                     "WITHOUT ROWID;"
                     "CREATE TABLE recent_uploads (user_id TEXT NOT NULL, received_at_ms INTEGER NOT NULL);"
                     "CREATE INDEX recent_uploads_by_user ON recent_uploads (user_id, received_at_ms);"
                     "INSERT INTO players VALUES ('77', 4), ('8', 1);"
                     "INSERT INTO recent_uploads VALUES ('77', 1700000000000);") +
             kEarlierBackups},
        {"second",
         std::string("PRAGMA journal_mode=WAL;"
                     "CREATE TABLE players (user_id TEXT PRIMARY KEY, latest_version INTEGER NOT NULL, "
                     "recent_uploads BLOB NOT NULL DEFAULT x'') WITHOUT ROWID;"
                     "INSERT INTO players VALUES ('77', 4, x''), ('8', 1, x'');"
                     "PRAGMA user_version = 2;") +
             kEarlierBackups},
        {"third",
         "PRAGMA journal_mode=WAL;"
         "CREATE TABLE players (user_id TEXT PRIMARY KEY, latest_version INTEGER NOT NULL, "
         "recent_uploads BLOB NOT NULL DEFAULT x'', kept_backups BLOB NOT NULL DEFAULT x'') WITHOUT ROWID;"
         "CREATE TABLE backups (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, received_at_ms INTEGER "
         "NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL);"
         "INSERT INTO backups VALUES (1, 2, 1700000002000, 8, 'older 2!'), (2, 3, 1700000003000, 8, "
         "'older 3!'), (3, 1, 1700000001500, 6, 'only 1'), (4, 4, 1700000004000, 8, 'older 4!');"
         "INSERT INTO players VALUES ('77', 4, x'', x'010000000000000002000000000000000400000000000000'),"
         "('8', 1, x'', x'0300000000000000');"
         "PRAGMA user_version = 3;"},
        {"fourth",
         "PRAGMA journal_mode=WAL;"
         "CREATE TABLE players (user_id TEXT PRIMARY KEY, latest_version INTEGER NOT NULL, "
         "recent_uploads BLOB NOT NULL DEFAULT x'', kept_backups BLOB NOT NULL DEFAULT x'', key_digest BLOB) "
         "WITHOUT ROWID;"
         "CREATE TABLE backups (id INTEGER PRIMARY KEY, version INTEGER NOT NULL, received_at_ms INTEGER "
         "NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL);"
         "INSERT INTO backups VALUES (1, 2, 1700000002000, 8, 'older 2!'), (2, 3, 1700000003000, 8, "
         "'older 3!'), (3, 1, 1700000001500, 6, 'only 1'), (4, 4, 1700000004000, 8, 'older 4!');"
         "INSERT INTO players VALUES ('77', 4, x'', x'010000000000000002000000000000000400000000000000', "
         "NULL), ('8', 1, x'', x'0300000000000000', NULL);"
         "PRAGMA user_version = 4;"},
    };
    for (const auto& earlier : cases) {
        SCOPED_TRACE(std::string("the ") + earlier.schema + " schema");
        databaseUrl_ = "sqlite:" + scratch_.file(std::string(earlier.schema) + ".sqlite");
        prepareFile(earlier.sql.c_str());
        auto server = startServer({"--history", "3"});
        ASSERT_NE(server, nullptr);
        httplib::Client client = clientOf(*server);
        for (const auto& [target, body] :
             std::vector<std::pair<std::string, std::string>>{{"/info/get?userId=77&version=2", "older 2!"},
                                                              {"/info/get?userId=77", "older 4!"},
                                                              {"/info/get?userId=8", "only 1"}}) {
            auto kept = operatorGet(client, target);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->status, 200) << target;
            EXPECT_EQ(kept->body, body) << target;
            EXPECT_EQ(kept->get_header_value("X-Backup-Has-Goods"), "no") << target;
        }
        // An earlier backup is restored by a code, without goods.
        auto code =
            client.Post("/info/restore-code", {{"Authorization", std::string("Bearer ") + kOperatorToken}},
                        "userId=77&version=3", "application/x-www-form-urlencoded");
        ASSERT_TRUE(code);
        ASSERT_EQ(code->status, 200) << code->body;
        auto restored = client.Get("/restore/" + code->body);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->body, "userData1=older%203%21");
        auto history = operatorGet(client, "/info/history?userId=77");
        ASSERT_TRUE(history);
        EXPECT_NE(history->body.find(R"({"version":2,"receivedAtMs":1700000002000,)"), std::string::npos)
            << history->body;
        EXPECT_NE(history->body.find(R"({"version":4,"receivedAtMs":1700000004000,)"), std::string::npos)
            << history->body;

        auto stored = upload(client, "77", "newer");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->body, "stored 5\n");
        auto pruned = operatorGet(client, "/info/get?userId=77&version=2");
        ASSERT_TRUE(pruned);
        EXPECT_EQ(pruned->status, 404) << "the oldest of the earlier versions should be pruned";
        auto newest = operatorGet(client, "/info/get?userId=77");
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->body, "newer");
        // Ids of the earlier file have no key, and the first upload with one claims them.
        for (const auto& [key, status] :
             std::vector<std::pair<std::string, int>>{{"claim", 200}, {"", 403}}) {
            auto claimed = upload(client, "8", "keyed", key);
            ASSERT_TRUE(claimed);
            EXPECT_EQ(claimed->status, status) << key;
        }
        EXPECT_EQ(server->stop(), 0);
    }
}

TEST_P(SqliteStoreTest, AFileOfANewerSchemaIsRefused) {
    prepareFile("CREATE TABLE players (user_id TEXT PRIMARY KEY); PRAGMA user_version = 9;");
    auto server = launchServer();
    EXPECT_FALSE(server->waitUntilListening());
    EXPECT_NE(server->stop(), 0);
    EXPECT_NE(server->log().find("has schema 9, newer than this server's"), std::string::npos)
        << server->log();
}

// SQLite names its log after the file a link points to; the store must sync that log, not a file
// named after the link.
TEST_P(SqliteStoreTest, AFileReachedThroughALinkIsServedAndItsLogSynced) {
    const std::string real = databasePath();
    const std::string link = scratch_.file("linked.sqlite");
    prepareFile("PRAGMA journal_mode=WAL; CREATE TABLE placeholder (x);");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    databaseUrl_ = "sqlite:" + link;
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    auto stored = upload(client, "5", "through the link");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, "stored 1\n");
    EXPECT_NE(::access((real + "-wal").c_str(), F_OK), -1);
    EXPECT_EQ(::access((link + "-wal").c_str(), F_OK), -1);
}

// A failed sync may have lost part of the log while the system counts it written; later uploads sit
// after that part in the log, so none of them may be acknowledged either.
TEST_P(SqliteStoreTest, AfterALogSyncFailsNoUploadIsAcknowledged) {
    auto server = startServer({}, withLogFault("first-sync"));
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    for (const char* data : {"lost with the sync", "after the failed sync"}) {
        SCOPED_TRACE(data);
        auto stored = upload(client, "5", data);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status, 503);
    }
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(server->log().find("cannot sync the log"), std::string::npos) << server->log();
}

// A write error can roll back the whole group transaction mid-group, the uploads already put in it
// with it. Those must not be acknowledged, and the ones after it must not be committed outside it.
TEST_P(SqliteStoreTest, AWriteToTheLogFailingMidGroupStoresNoUploadItDoesNotAcknowledge) {
    // The schema's transaction and the first upload's commit; the next group's first frame fails.
    auto server = startServer({}, withLogFault("write-after-commits=2"));
    ASSERT_NE(server, nullptr);
    struct Upload {
        std::string userId;
        std::string data;
        int status = 0;
    };
    // Uploads large enough that a group of them outgrows SQLite's page cache, which then writes
    // pages to the log while the transaction is open: the failing write comes in the middle of one.
    std::vector<Upload> uploads = {{"1", "the group before", 0}};
    for (char id = '2'; id <= '6'; ++id)
        uploads.push_back({std::string(1, id), std::string(1000 * 1000, id), 0});
    const auto send = [&](Upload& sent) {
        httplib::Client client = clientOf(*server);
        auto answer = upload(client, sent.userId, sent.data);
        sent.status = answer ? answer->status : -1;
    };
    // While the test holds the write lock, the writer waits with the first upload and the others
    // queue up behind it, so that they make the next group together.
    sqlite3* lockHolder = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().c_str(), &lockHolder), SQLITE_OK);
    runSql(lockHolder, "BEGIN IMMEDIATE");
    std::vector<std::thread> senders;
    senders.emplace_back(send, std::ref(uploads[0]));
    std::this_thread::sleep_for(300ms);
    for (std::size_t i = 1; i < uploads.size(); ++i)
        senders.emplace_back(send, std::ref(uploads[i]));
    std::this_thread::sleep_for(300ms);
    runSql(lockHolder, "ROLLBACK");
    sqlite3_close(lockHolder);
    for (std::thread& sender : senders)
        sender.join();
    // The store goes on after the failed write.
    uploads.push_back({"7", "after the failed write", 0});
    send(uploads.back());

    httplib::Client client = clientOf(*server);
    int refused = 0;
    for (const Upload& sent : uploads) {
        SCOPED_TRACE("userId " + sent.userId + " answered " + std::to_string(sent.status));
        auto stored = operatorGet(client, "/info/get?userId=" + sent.userId);
        ASSERT_TRUE(stored);
        if (sent.status == 200) {
            EXPECT_EQ(stored->status, 200);
            EXPECT_TRUE(stored->body == sent.data) << "acknowledged, but not stored as sent";
        } else {
            ++refused;
            EXPECT_EQ(sent.status, 503);
            EXPECT_EQ(stored->status, 404) << "not acknowledged, but stored";
        }
    }
    EXPECT_EQ(uploads.front().status, 200);
    EXPECT_EQ(uploads.back().status, 200);
    EXPECT_GE(refused, 2) << "the failed write should have taken a group of uploads with it";
    EXPECT_NE(server->log().find("writes was rolled back"), std::string::npos) << server->log();
    EXPECT_EQ(linesWith(server->log(), ": sqlite: "), 1) << "one line for the failed group:\n"
                                                         << server->log();
}

// A file that leaves its path while the server has it open takes every later commit with it (a
// restart opens whatever is at the path): from then on no upload may be acknowledged, and the
// health check must fail.
TEST_P(SqliteStoreTest, AfterItsFilesLeaveTheirPathsNoUploadIsAcknowledged) {
    const struct {
        const char* change;
        void (*apply)(const std::string& folder, const std::string& path);
    } cases[] = {
        {"folder removed",
         [](const std::string& folder, const std::string&) { std::filesystem::remove_all(folder); }},
        {"file replaced by a copy",
         [](const std::string&, const std::string& path) {
             std::filesystem::copy_file(path, path + ".copy");
             std::filesystem::rename(path + ".copy", path);
         }},
        {"log removed",
         [](const std::string&, const std::string& path) { std::filesystem::remove(path + "-wal"); }},
    };
    int folders = 0;
    for (const auto& moved : cases) {
        SCOPED_TRACE(moved.change);
        const std::string folder = scratch_.file("store-" + std::to_string(++folders));
        const std::string path = folder + "/backups.sqlite";
        databaseUrl_ = "sqlite:" + path;
        auto server = startServer();
        ASSERT_NE(server, nullptr);
        httplib::Client client = clientOf(*server);
        ASSERT_EQ(statusOf(upload(client, "5", "before")), 200);
        moved.apply(folder, path);
        for (const char* data : {"after", "and after again"})
            EXPECT_EQ(statusOf(upload(client, "5", data)), 503) << data;
        EXPECT_EQ(statusOf(client.Get("/health")), 503);
        EXPECT_EQ(linesWith(server->log(), "is no longer at its path"), 1) << server->log();
    }
}

// A disk that fills while the server runs: uploads fail, each with one log line, and the health
// check says the store cannot write, until there is room again.
TEST_P(SqliteStoreTest, WhileTheDiskIsFullUploadsFailWithOneLineEachAndTheStoreIsUnhealthy) {
    SmallDisk disk(scratch_.file("disk"));
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    databaseUrl_ = "sqlite:" + disk.file("backups.sqlite");
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    ASSERT_EQ(statusOf(upload(client, "5", "before the disk filled")), 200);
    ASSERT_TRUE(disk.fill());
    // Larger than the room the log already has.
    const std::string large(300 * 1000, 'x');
    for (const char* userId : {"6", "7"})
        EXPECT_EQ(statusOf(upload(client, userId, large)), 503) << userId;
    EXPECT_EQ(statusOf(client.Get("/health")), 503);
    EXPECT_EQ(linesWith(server->log(), ": sqlite: "), 2) << "one line per failed upload:\n" << server->log();

    disk.makeRoom();
    EXPECT_EQ(statusOf(upload(client, "8", large)), 200);
    EXPECT_EQ(statusOf(client.Get("/health")), 200);
}

// Starting needs no write when the file is up to date, so a server restarted on a full disk serves
// what it has (and fails only the uploads).
TEST_P(SqliteStoreTest, AServerRestartedOnAFullDiskStartsWhenItsSchemaIsThere) {
    SmallDisk disk(scratch_.file("disk"));
    if (!disk.unavailable().empty()) GTEST_SKIP() << disk.unavailable();
    databaseUrl_ = "sqlite:" + disk.file("backups.sqlite");
    {
        auto server = startServer();
        ASSERT_NE(server, nullptr);
        httplib::Client client = clientOf(*server);
        ASSERT_EQ(statusOf(upload(client, "5", "before the disk filled")), 200);
        ASSERT_EQ(server->stop(), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(disk.file("backups.sqlite-wal")), 0u) << "stopping empties the log";
    ASSERT_TRUE(disk.fill());
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    EXPECT_EQ(statusOf(client.Get("/health")), 200);
    auto kept = operatorGet(client, "/info/get?userId=5");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, "before the disk filled");
}

INSTANTIATE_TEST_SUITE_P(Stores, SqliteStoreTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
