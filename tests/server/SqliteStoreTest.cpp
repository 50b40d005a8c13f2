// The embedded store's own cases: a file written by an earlier server is brought up to date in place
// and keeps every backup, a file from a newer server is refused rather than misread, a file reached
// through a link has its real log synced, a log that fails to sync stops all acknowledgements, and a
// write to the log that fails mid-group fails that whole group.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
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

TEST_P(SqliteStoreTest, AFileOfTheFirstSchemaKeepsItsBackupsAndNumbering) {
    prepareFile(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE players (user_id TEXT PRIMARY KEY, latest_version INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE backups (user_id TEXT NOT NULL, version INTEGER NOT NULL, received_at_ms INTEGER "
        "NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (user_id, version));"
        "CREATE TABLE recent_uploads (user_id TEXT NOT NULL, received_at_ms INTEGER NOT NULL);"
        "CREATE INDEX recent_uploads_by_user ON recent_uploads (user_id, received_at_ms);"
        "INSERT INTO players VALUES ('77', 4);"
        "INSERT INTO backups VALUES ('77', 4, 1700000000000, 8, 'older 4!');"
        "INSERT INTO recent_uploads VALUES ('77', 1700000000000);");
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    auto kept = operatorGet(client, "/info/get?userId=77&version=4");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    EXPECT_EQ(kept->body, "older 4!");
    auto stored = upload(client, "77", "newer");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, "stored 5\n");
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
    EXPECT_NE(server->log().find("uploads was rolled back"), std::string::npos) << server->log();
}

INSTANTIATE_TEST_SUITE_P(Stores, SqliteStoreTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
