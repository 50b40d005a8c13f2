// The server on PostgreSQL when the database misbehaves: it hangs, restarts, or the instances'
// clocks disagree; and what the log shows of a database URL that does not work.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "server/ClockAhead.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

// The private PostgreSQL stopped while it lives, as a database host that hangs; resumed after.
class FrozenDatabase {
public:
    FrozenDatabase() { PrivatePostgres::shared()->freeze(); }
    ~FrozenDatabase() { PrivatePostgres::shared()->thaw(); }
    FrozenDatabase(const FrozenDatabase&) = delete;
    FrozenDatabase& operator=(const FrozenDatabase&) = delete;
};

// A client that gives up after `wait`: how long a test is willing to wait for an answer.
httplib::Client clientWaiting(const ServerProcess& server, std::chrono::seconds wait) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5);
    client.set_read_timeout(wait);
    return client;
}

int statusOf(const httplib::Result& result) {
    return result ? result->status : -1;
}

// Uploads for several players at once, each from a client of its own (so the server leases a
// connection for each); their statuses.
std::vector<int> uploadAtOnce(const ServerProcess& server, int firstId, int players, const std::string& data,
                              std::chrono::seconds wait) {
    std::vector<std::future<int>> uploads;
    for (int i = 0; i < players; ++i) {
        uploads.push_back(std::async(std::launch::async, [&server, &data, wait, id = firstId + i] {
            httplib::Client uploader = clientWaiting(server, wait);
            return statusOf(upload(uploader, std::to_string(id), data));
        }));
    }
    std::vector<int> statuses;
    for (std::future<int>& answer : uploads)
        statuses.push_back(answer.get());
    return statuses;
}

using PostgresFaultTest = StoreFixture;

// Statements and the health check end by their deadlines (5 s per step, 2 s for /health) rather than
// waiting for the database; the clock never waits for it.
TEST_P(PostgresFaultTest, AFrozenDatabaseFailsRequestsByTheirDeadlinesWhileTheClockAnswers) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    // Pooled connections for what follows, so that it meets the freeze on open connections.
    ASSERT_EQ(uploadAtOnce(*server, 41, 4, "before", 10s), std::vector<int>(4, 200));
    {
        FrozenDatabase frozen;
        std::future<std::vector<int>> uploads =
            std::async(std::launch::async, [&] { return uploadAtOnce(*server, 41, 3, "while frozen", 20s); });
        std::future<int> health = std::async(std::launch::async, [&] {
            httplib::Client checker = clientWaiting(*server, 10s);
            return statusOf(checker.Get("/health"));
        });
        std::this_thread::sleep_for(200ms);
        httplib::Client timeClient = clientWaiting(*server, 2s);
        EXPECT_EQ(statusOf(timeClient.Get("/time/")), 200);
        EXPECT_EQ(health.get(), 503);
        EXPECT_EQ(uploads.get(), std::vector<int>(3, 503));
    }
    // The connections that missed their deadlines were dropped; new ones work.
    httplib::Client after = clientWaiting(*server, 30s);
    EXPECT_EQ(statusOf(upload(after, "41", "after")), 200) << server->log();
    EXPECT_NE(server->log().find("no answer by the deadline"), std::string::npos) << server->log();
}

TEST_P(PostgresFaultTest, AfterTheDatabaseRestartsTheNextUploadsSucceed) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    // Several pooled connections, all stale after the restart.
    ASSERT_EQ(uploadAtOnce(*server, 60, 4, "before the restart", 10s), std::vector<int>(4, 200));
    ASSERT_TRUE(PrivatePostgres::shared()->restart());

    httplib::Client client = clientOf(*server);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(statusOf(upload(client, std::to_string(60 + i), "after the restart")), 200)
            << server->log();
    }
    EXPECT_EQ(statusOf(client.Get("/health")), 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresFaultTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

using PostgresRateLimitTest = StoreFixture;

// Two instances whose clocks are 90 s apart share one limit: the database's clock decides what is
// in the last minute, so the instance ahead cannot take 30 more.
TEST_P(PostgresRateLimitTest, CountsByTheDatabaseClockWhateverTheInstancesClocks) {
    ClockAhead clock(scratch_.path());
    clock.set(90);
    auto onTime = startServer();
    auto ahead = startServer({}, clock.environment());
    ASSERT_NE(onTime, nullptr);
    ASSERT_NE(ahead, nullptr);
    httplib::Client onTimeClient = clientOf(*onTime);
    httplib::Client aheadClient = clientOf(*ahead);
    auto aheadTime = aheadClient.Get("/time/");
    ASSERT_TRUE(aheadTime);
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    ASSERT_GT(std::stoll(aheadTime->body), now + 80) << "the instance's clock is not ahead";

    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(statusOf(upload(onTimeClient, "77", "upload " + std::to_string(i))), 200) << i;
    EXPECT_EQ(statusOf(upload(aheadClient, "77", "one too many")), 429);
    EXPECT_EQ(statusOf(upload(onTimeClient, "77", "one too many")), 429);
}

// Players who stop uploading leave no rate-limit rows behind: any upload removes expired ones.
TEST_P(PostgresRateLimitTest, ExpiredRowsAreRemovedForEveryPlayer) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    ASSERT_EQ(statusOf(upload(client, "81", "creates the schema")), 200);
    PrivatePostgres& postgres = *PrivatePostgres::shared();
    const std::string expiredAt = "(extract(epoch FROM now()) * 1000)::bigint - 120000";
    ASSERT_TRUE(postgres.query(databaseUrl_,
                               "INSERT INTO recent_uploads (user_id, received_at_ms) VALUES "
                               "('81', " +
                                   expiredAt + "), ('82', " + expiredAt +
                                   "), "
                                   "('83', " +
                                   expiredAt + ")"));

    ASSERT_EQ(statusOf(upload(client, "83", "sweeps")), 200);
    const std::string cutoff = "(extract(epoch FROM now()) * 1000)::bigint - 60000";
    EXPECT_EQ(
        postgres.query(databaseUrl_, "SELECT count(*) FROM recent_uploads WHERE received_at_ms <= " + cutoff),
        "0");
    EXPECT_EQ(
        postgres.query(databaseUrl_, "SELECT string_agg(user_id, ',' ORDER BY user_id) FROM recent_uploads"),
        "81,83");
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresRateLimitTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

using PostgresUrlLoggingTest = StoreFixture;

// A database URL that does not work is named by its kind and host: the user, the password and the
// query never reach the log, whatever libpq would say about them.
TEST_P(PostgresUrlLoggingTest, ABadUrlIsLoggedByKindAndHostOnly) {
    // The private server's "127.0.0.1:PORT".
    const std::size_t at = databaseUrl_.find('@');
    const std::string hostPort = databaseUrl_.substr(at + 1, databaseUrl_.rfind('/') - at - 1);
    const std::string credentials = "Usr7x:Pw-s3cret";
    const struct {
        const char* problem;
        std::string url;
    } cases[] = {
        {"refused", "postgresql://" + credentials + "@127.0.0.1:1/brickmoor?application_name=Qy-s3cret"},
        {"unknown role and database", "postgresql://" + credentials + "@" + hostPort + "/Db-s3cret"},
        {"bad option value", "postgresql://" + credentials + "@" + hostPort + "/brickmoor?sslmode=Qy-s3cret"},
        {"unknown option", "postgresql://" + credentials + "@" + hostPort + "/brickmoor?Qy-s3cret=1"},
        {"bad percent-encoding", "postgresql://" + credentials + "%zz@" + hostPort + "/brickmoor"},
        {"unclosed IPv6 address", "postgresql://" + credentials + "@[::1/brickmoor"},
        {"mistyped scheme", "postgresq://" + credentials + "@" + hostPort + "/brickmoor?Qy-s3cret=1"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.problem);
        const Finished finished = runServerToEnd({"--listen", "127.0.0.1:0", "--db", bad.url});
        EXPECT_NE(finished.exitCode, 0);
        for (const char* secret : {"Usr7x", "Pw-s3cret", "Qy-s3cret", "Db-s3cret"})
            EXPECT_EQ(finished.output.find(secret), std::string::npos) << finished.output;
        const std::string host = bad.url.find("[::1") != std::string::npos ? "host [::1" : "host 127.0.0.1";
        EXPECT_NE(finished.output.find(host), std::string::npos) << finished.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresUrlLoggingTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
