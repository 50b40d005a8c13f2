// The embedded store's own cases: a file written by an earlier server is brought up to date in place
// and keeps every backup, a file from a newer server is refused rather than misread, a file reached
// through a link has its real log synced, and a log that fails to sync stops all acknowledgements.
#include <sqlite3.h>
#include <unistd.h>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

class SqliteStoreTest : public StoreFixture {
protected:
    // Runs sql on the test's database file, as an earlier or a later server left it.
    void prepareFile(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databaseUrl_.substr(std::string("sqlite:").size()).c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int done = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        EXPECT_EQ(done, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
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
    const std::string real = databaseUrl_.substr(std::string("sqlite:").size());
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
    // Under the sanitizers their runtime would have to come first; the preloaded library does.
    auto server = startServer({}, {{"LD_PRELOAD", BRICKMOOR_SYNC_FAULT},
                                   {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}});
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

INSTANTIATE_TEST_SUITE_P(Stores, SqliteStoreTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
