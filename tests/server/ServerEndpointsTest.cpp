// Every endpoint and refusal of the real server program, on each store.
#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::string_literals;

using EndpointsTest = StoreFixture;

std::int64_t epochSeconds() {
    // The cast drops the fraction, so 12.9 seconds become 12.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_P(EndpointsTest, TimeIsTheServerClockInWholeSeconds) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // The two local readings enclose the request. All three values are whole seconds, so the
    // server's may equal either end: between 100 and 101, both are right.
    const std::int64_t before = epochSeconds();
    auto answer = client.Get("/time/", {{"Content-Type", "application/x-www-form-urlencoded"}});
    const std::int64_t after = epochSeconds();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    // This has to hold before the conversion below, which throws on text without a number.
    ASSERT_TRUE(std::regex_match(answer->body, std::regex("[0-9]+"))) << answer->body;
    const std::int64_t told = std::stoll(answer->body);
    EXPECT_GE(told, before);
    EXPECT_LE(told, after);
}

TEST_P(EndpointsTest, AnUploadIsTheNewestVersionAndEachVersionCanBeRead) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // Bytes a cipher text and its URL encoding exercise: '+', '=', '/', '&', '%', NUL, high bytes.
    const std::string first = "AbC+/=&%x";
    // The s suffix keeps the whole 16 bytes. Built from a plain literal, the string would end at
    // the NUL, after 6.
    const std::string second = "second\0\xff\x80 backup"s;
    // The order matters: the first text becomes version 1 and the second version 2, which the
    // reads below rely on. The id also shows that a leading minus is accepted.
    for (const std::string& data : {first, second}) {
        auto stored = upload(client, "-1234567890", data);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status, 200) << stored->body;
    }

    // Without a version parameter the newest backup is returned, and its number comes in a header
    // because the body is the bare backup.
    auto newest = operatorGet(client, "/info/get?userId=-1234567890");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->status, 200);
    EXPECT_EQ(newest->body, second);
    EXPECT_EQ(newest->get_header_value("X-Backup-Version"), "2");

    auto older = operatorGet(client, "/info/get?userId=-1234567890&version=1");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->status, 200);
    EXPECT_EQ(older->body, first);

    auto history = operatorGet(client, "/info/history?userId=-1234567890");
    ASSERT_TRUE(history);
    EXPECT_EQ(history->status, 200);
    EXPECT_EQ(history->get_header_value("Content-Type"), "application/json");
    // The whole body has to match, so there are exactly two entries, oldest first. The sizes 9 and
    // 16 are those of the decoded texts, and "restores" is empty although both versions were just
    // read.
    EXPECT_TRUE(std::regex_match(
        history->body,
        std::regex(
            R"(\[\{"version":1,"receivedAtMs":\d+,"receivedAt":"[-0-9T:.]+Z","size":9,"restores":\[\]\},)"
            R"(\{"version":2,"receivedAtMs":\d+,"receivedAt":"[-0-9T:.]+Z","size":16,"restores":\[\]\}\])")))
        << history->body;

    // An id without backups and a version one past the newest are both answered 404, not with an
    // empty body.
    for (const char* target :
         {"/info/get?userId=555", "/info/get?userId=-1234567890&version=3", "/info/history?userId=555"}) {
        auto missing = operatorGet(client, target);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << target;
    }
}

// One refused upload: a label for failure messages, the raw form body, and the status and reason
// the server has to give.
struct BadBody {
    const char* name;
    std::string body;
    int status;
    const char* reason;
};

TEST_P(EndpointsTest, BadBodiesAreRefusedWithAReasonAndStoreNothing) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // One byte more than 1 MB, 1048577 in all, so that the limit itself is what is tested.
    const std::string overOneMegabyte(1024 * 1024 + 1, 'a');
    // The bodies are written out by hand so that broken encodings reach the server unchanged.
    // Fields are judged after decoding: %2B77 becomes +77 and is refused for its plus sign. A bad
    // form gets 400, and only the oversized field gets 413.
    const std::vector<BadBody> cases = {
        {"empty body", "", 400, "missing field userId"},
        {"missing userId", "userData1=abc", 400, "missing field userId"},
        {"missing userData1", "userId=77", 400, "missing field userData1"},
        {"empty userData1", "userId=77&userData1=", 400, "empty field userData1"},
        {"userData1 without value", "userId=77&userData1", 400, "empty field userData1"},
        {"bad percent digits", "userId=77&userData1=ab%zz", 400, "bad percent-encoding in field userData1"},
        {"cut-off percent", "userId=77&userData1=ab%4", 400, "bad percent-encoding in field userData1"},
        {"bad percent in userId", "userId=7%&userData1=abc", 400, "bad percent-encoding in field userId"},
        {"userId with letters", "userId=77a&userData1=abc", 400, "userId must be decimal digits"},
        {"userId of 21 digits", "userId=123456789012345678901&userData1=abc", 400,
         "userId must be decimal digits"},
        {"userId only a minus", "userId=-&userData1=abc", 400, "userId must be decimal digits"},
        {"userId with a plus", "userId=%2B77&userData1=abc", 400, "userId must be decimal digits"},
        {"repeated userId", "userId=77&userId=78&userData1=abc", 400, "repeated field userId"},
        {"repeated userData1", "userId=77&userData1=a&userData1=b", 400, "repeated field userData1"},
        {"userData1 over 1 MB", "userId=77&userData1=" + overOneMegabyte, 413, "userData1 over 1 MB"},
        {"empty userKey", "userId=77&userData1=abc&userKey=", 400, "empty field userKey"},
        {"repeated userKey", "userId=77&userData1=abc&userKey=a&userKey=b", 400, "repeated field userKey"},
        {"userKey over 256 bytes", "userId=77&userData1=abc&userKey=" + std::string(257, 'k'), 400,
         "userKey over 256 bytes"},
    };
    for (const BadBody& bad : cases) {
        SCOPED_TRACE(bad.name);
        auto answer = client.Post("/info/set", bad.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, bad.status);
        // The first newline has to be the last character. An empty body would pass here, as npos
        // equals 0 - 1, but then fails the search for the reason below.
        EXPECT_EQ(answer->body.find('\n'), answer->body.size() - 1) << "one line: " << answer->body;
        EXPECT_NE(answer->body.find(bad.reason), std::string::npos) << answer->body;
    }
    // A body longer than any acceptable upload is refused from its declared length.
    auto oversized =
        client.Post("/info/set", std::string(7 * 1024 * 1024, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(oversized);
    EXPECT_EQ(oversized->status, 413);
    // This text also shows that the fields were never looked at, since a body of nothing but 'a'
    // would otherwise be refused for its missing userId.
    EXPECT_EQ(oversized->body, "body over the limit\n");

    // A new connection keeps these reads independent of the state in which the oversized request
    // left the old one.
    httplib::Client fresh = clientOf(*server);
    // These are the well-formed ids used in the cases above. 78 is the second value of the
    // repeated userId, so a server that took the last one would be caught too.
    for (const char* id : {"77", "78"}) {
        auto history = operatorGet(fresh, std::string("/info/history?userId=") + id);
        ASSERT_TRUE(history);
        EXPECT_EQ(history->status, 404) << id;
    }
}

TEST_P(EndpointsTest, HistoryKeepsTheNewestVersionsAndTheFirstOfTheHour) {
    // With a limit of 3, versions 3, 4 and 5 stay as the newest, and version 1 stays as well
    // because it is the first of its hour.
    auto server = startServer({"--history", "3"});
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    for (int i = 1; i <= 5; ++i) {
        auto stored = upload(client, "42", "backup " + std::to_string(i));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200);
    }
    auto history = operatorGet(client, "/info/history?userId=42");
    ASSERT_TRUE(history);
    // Captures the version and its arrival time from each entry; the two vectors below are filled
    // in step, so one index serves both.
    const std::regex version(R"("version":(\d+),"receivedAtMs":(\d+))");
    std::vector<std::string> versions;
    std::vector<long long> hours;
    for (auto it = std::sregex_iterator(history->body.begin(), history->body.end(), version);
         it != std::sregex_iterator(); ++it) {
        versions.push_back((*it)[1]);
        // Whole hours since the epoch: 3599999 ms fall in hour 0 and 3600000 ms in hour 1.
        hours.push_back(std::stoll((*it)[2]) / (60 * 60 * 1000));
    }
    // Version 2 stays only when an hour began between the first two uploads.
    const bool secondBeganAnHour = versions.size() > 1 && versions[1] == "2" && hours[1] != hours[0];
    // If version 2 is listed but shares its hour with version 1, the flag is false and the
    // comparison fails, so a server that forgets to prune is not excused.
    const std::vector<std::string> kept = secondBeganAnHour
                                              ? std::vector<std::string>{"1", "2", "3", "4", "5"}
                                              : std::vector<std::string>{"1", "3", "4", "5"};
    EXPECT_EQ(versions, kept);
    for (const auto& [target, status, body] : {std::tuple{"/info/get?userId=42&version=1", 200, "backup 1"},
                                               std::tuple{"/info/get?userId=42&version=4", 200, "backup 4"},
                                               std::tuple{"/info/get?userId=42&version=6", 404, ""}}) {
        auto got = operatorGet(client, target);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, status) << target;
        // The body given for the 404 case is only a filler and is not compared.
        if (status == 200) {
            EXPECT_EQ(got->body, body) << target;
        }
    }
    // In the rare run that crosses an hour, version 2 is rightly still there and must not be
    // expected to be gone.
    if (secondBeganAnHour) return;
    auto pruned = operatorGet(client, "/info/get?userId=42&version=2");
    ASSERT_TRUE(pruned);
    EXPECT_EQ(pruned->status, 404);
}

TEST_P(EndpointsTest, MoreThanThirtyUploadsAMinuteForOneIdAreRefused) {
    // A history of 50 is longer than the 30 uploads, so pruning plays no part in this test.
    auto server = startServer({"--history", "50"});
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    for (int i = 1; i <= 30; ++i) {
        auto stored = upload(client, "9", "upload " + std::to_string(i));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200) << i;
    }
    // This is the 31st upload for the id. The limit is per minute, so the test counts on the 30
    // before it having taken less than that.
    auto refused = upload(client, "9", "upload 31");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
    auto newest = operatorGet(client, "/info/get?userId=9");
    ASSERT_TRUE(newest);
    // The refused upload must leave no trace: the newest backup is still the 30th, and no version
    // number was used up.
    EXPECT_EQ(newest->body, "upload 30");
    EXPECT_EQ(newest->get_header_value("X-Backup-Version"), "30");
    // Another id is not held back by the first one's limit.
    auto other = upload(client, "10", "first");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
}

TEST_P(EndpointsTest, OperatorEndpointsNeedTheRightBearerToken) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // The backup gives the right token something to fetch, and the wrong ones something that must
    // not show up in a refusal.
    auto stored = upload(client, "5", "player five");
    ASSERT_TRUE(stored);
    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    const std::string token = kOperatorToken;
    // The longer and the shorter token catch a comparison that stops at the end of the shorter
    // text, and the Basic case catches one that ignores the scheme. Only the exact header gets
    // 200.
    const std::vector<Case> cases = {
        {"no header", {}, 401},
        {"wrong token", {{"Authorization", "Bearer wrong"}}, 401},
        {"token with a tail", {{"Authorization", "Bearer " + token + "x"}}, 401},
        {"token cut short", {{"Authorization", "Bearer " + token.substr(0, token.size() - 1)}}, 401},
        {"other scheme", {{"Authorization", "Basic " + token}}, 401},
        {"empty bearer", {{"Authorization", "Bearer "}}, 401},
        {"right token", {{"Authorization", "Bearer " + token}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* target :
             {"/info/get?userId=5", "/info/history?userId=5", "/info/get?userId=5&version=1"}) {
            auto answer = client.Get(target, c.headers);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, c.status) << target;
            if (c.status == 401) {
                // A 401 has to name the scheme the client should use.
                EXPECT_EQ(answer->get_header_value("WWW-Authenticate"), "Bearer");
                EXPECT_EQ(answer->body.find("player five"), std::string::npos);
            }
        }
    }
    // The log is read after all the requests. A search for the whole token also finds it inside
    // the longer one that was sent.
    const std::string log = server->log();
    EXPECT_EQ(log.find(token), std::string::npos) << "the token must never be logged";
    EXPECT_EQ(log.find("player five"), std::string::npos) << "bodies must never be logged";
}

// The endpoints are absent, not merely empty: an id with backups gets the same 404 as any other
// path, whatever Authorization header comes with the request, and none of its backups.
TEST_P(EndpointsTest, WithoutATokenFileThereAreNoOperatorEndpoints) {
    // This server is started by hand with nothing but the database, so it is told of no token.
    const std::string log = scratch_.file("no-token.log");
    auto server = ServerProcess::start({"--db", databaseUrl_}, log);
    // When the start fails there is no process object to ask for its log, so the message reads the
    // file.
    ASSERT_NE(server, nullptr) << ReadLog(log);
    httplib::Client client = clientOf(*server);
    // Two uploads make version 1 an older backup, so each target below names something that is
    // really stored.
    for (const char* data : {"five's first backup", "five's second backup"}) {
        auto stored = upload(client, "5", data);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200) << stored->body;
    }
    // The requests come without a header, with the token other tests use, and with a Bearer scheme
    // followed by nothing, which must not count as a match for a token that was never set.
    for (const httplib::Headers& headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer "s + kOperatorToken}},
          httplib::Headers{{"Authorization", "Bearer "}}}) {
        for (const char* target :
             {"/info/get?userId=5", "/info/get?userId=5&version=1", "/info/history?userId=5"}) {
            auto answer = client.Get(target, headers);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 404) << target;
            EXPECT_EQ(answer->body, "not found\n") << target;
            // A version header on a 404 would give away that the id has backups.
            EXPECT_FALSE(answer->has_header("X-Backup-Version")) << target;
        }
    }
}

TEST_P(EndpointsTest, OperatorQueriesAreCheckedLikeUploads) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // No backup is stored for id 5 here, so a 400 instead of a 404 shows that the query is checked
    // before the store is searched. Versions start at 1, so 0 is refused, and the history takes no
    // version at all.
    for (const char* target :
         {"/info/get", "/info/get?userId=abc", "/info/get?userId=5&userId=6", "/info/get?userId=5&version=0",
          "/info/get?userId=5&version=x", "/info/get?userId=%zz", "/info/history?userId=5&version=1"}) {
        auto answer = operatorGet(client, target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << target;
    }
}

TEST_P(EndpointsTest, HealthMetricsAndOneLogLinePerRequest) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // From here on five requests are made, each with its own path or status, and the counts and
    // log lines below depend on exactly these. Another request in between would need the expected
    // values changed.
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    ASSERT_TRUE(upload(client, "8", "eight's secret backup"));
    ASSERT_TRUE(client.Post("/info/set", "userId=x", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(client.Get("/time/"));
    ASSERT_TRUE(client.Get("/no/such/path"));

    // The newline after each number makes the match exact, so a count of 1 is not found in 10 or
    // 12. A path the server does not know is counted as "other", and the refused upload adds
    // nothing to the store's figures.
    std::vector<std::string> counted = {"brickmoor_requests_total{path=\"/info/set\",status=\"200\"} 1\n",
                                        "brickmoor_requests_total{path=\"/info/set\",status=\"400\"} 1\n",
                                        "brickmoor_requests_total{path=\"/time/\",status=\"200\"} 1\n",
                                        "brickmoor_requests_total{path=\"/health\",status=\"200\"} 1\n",
                                        "brickmoor_requests_total{path=\"other\",status=\"404\"} 1\n",
                                        "brickmoor_backups_stored_total 1\n",
                                        "# TYPE brickmoor_store_seconds histogram\n",
                                        "brickmoor_store_seconds_count 1\n"};
    // The embedded store's group commits: one sync made the one upload durable.
    if (GetParam() == StoreKind::SQLite) {
        // The number of synced bytes is not fixed here, only that the counter exists; its value is
        // checked at the end.
        counted.insert(counted.end(), {"brickmoor_sqlite_log_syncs_total 1\n",
                                       "brickmoor_sqlite_log_synced_uploads_total 1\n",
                                       "# TYPE brickmoor_sqlite_log_synced_bytes_total counter\n"});
    }
    const auto countsAll = [&](const std::string& body) {
        return std::all_of(counted.begin(), counted.end(),
                           [&](const std::string& line) { return body.find(line) != std::string::npos; });
    };
    // A request line holds the time, the method, the path, a three-digit status, the sizes in and
    // out, and the duration.
    const std::regex requestLine(R"(brickmoor-server: \S+Z (GET|POST) \S+ \d{3} in=\d+ out=\d+ [0-9.]+ms)");
    // The metrics requests are left out: there may be several, each logged after its answer was read.
    const auto requestLinesIn = [&](const std::string& log) {
        int lines = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), requestLine);
             it != std::sregex_iterator(); ++it) {
            if (it->str().find(" /metrics ") == std::string::npos) ++lines;
        }
        return lines;
    };
    // A request is counted and logged just after its answer is written, so the last ones may lag the
    // answers a little: ask again for a few seconds at most.
    int status = 0;
    std::string body;
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each round takes the metrics and the log anew. They are kept outside the loop so that the
    // checks after it, and their failure messages, use the last ones read.
    for (;;) {
        auto metrics = client.Get("/metrics");
        ASSERT_TRUE(metrics);
        status = metrics->status;
        body = metrics->body;
        log = server->log();
        // At least five lines end the wait, so a surplus does not use up the five seconds; the
        // check for exactly five comes after the loop.
        if ((countsAll(body) && requestLinesIn(log) >= 5) || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 200);
    for (const std::string& line : counted)
        EXPECT_NE(body.find(line), std::string::npos) << line << "in\n" << body;
    EXPECT_EQ(requestLinesIn(log), 5) << log;
    EXPECT_NE(log.find("POST /info/set 200 in="), std::string::npos) << log;
    EXPECT_NE(log.find("GET /no/such/path 404"), std::string::npos) << log;
    // The word occurs only in the uploaded text, so finding it would mean that a body was logged.
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    if (GetParam() == StoreKind::SQLite) {
        std::smatch bytes;
        // The newlines on both sides pick the line with the value, not the one that starts with #
        // TYPE.
        ASSERT_TRUE(std::regex_search(body, bytes,
                                      std::regex(R"(\nbrickmoor_sqlite_log_synced_bytes_total (\d+)\n)")));
        // The uploaded text alone is 21 bytes, and the log has to hold more than the bare text.
        EXPECT_GT(std::stoll(bytes[1]), 21) << "at least the upload's bytes";
    }
}

TEST_P(EndpointsTest, ALoggedPathCannotForgeLines) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // Decoded, %0A is a line break and %20 a space, so a path logged as it stands would start a
    // new line that looks like the server's own.
    ASSERT_TRUE(client.Get("/x%0Abrickmoor-server:%20forged"));
    EXPECT_EQ(server->log().find("\nbrickmoor-server: forged"), std::string::npos) << server->log();
}

using StoreFailureTest = StoreFixture;

// A store that goes away is reported as such, never as a stored upload.
TEST_P(StoreFailureTest, ALostDatabaseIsUnhealthyAndUploadsAreRefused) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // A first upload that succeeds proves that the store worked, so the refusals below come from
    // the loss of the database.
    auto stored = upload(client, "3", "before");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);
    // The database is dropped while the server is running, so the server has to notice the loss in
    // the middle of its work.
    ASSERT_TRUE(PrivatePostgres::shared()->dropDatabase(databaseUrl_));

    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    // The upload has to fail by itself with 503; a 200 here would acknowledge a backup that is
    // stored nowhere.
    auto refused = upload(client, "3", "after");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    // The log has to carry the cause, marked as coming from PostgreSQL.
    EXPECT_NE(server->log().find("postgresql: "), std::string::npos) << server->log();
}

// Only PostgreSQL is listed because the test drops a database from under the running server.
INSTANTIATE_TEST_SUITE_P(Stores, StoreFailureTest, ::testing::Values(StoreKind::PostgreSQL), storeName);

INSTANTIATE_TEST_SUITE_P(Stores, EndpointsTest, ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL),
                         storeName);

}  // namespace
}  // namespace servertest
