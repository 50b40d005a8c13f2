// Restore codes on each store: a code brings back both save documents byte for byte, once; codes
// expire after a day, an id gets five a day, an owned id's codes need its key, an address that keeps
// guessing is shut out for a minute, codes are kept and logged only as digests, and the history says
// which version each code served.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/BackupStore.h"
#include "server/ClockAhead.h"
#include "server/FormDecoding.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::string_literals;

constexpr long kDaySeconds = 24 * 60 * 60;
constexpr const char* kKey = "4b1d0c9e8f7a6b5c4d3e2f1a0b9c8d7e";

class RestoreCodesTest : public StoreFixture {
protected:
    // A server whose wall clock clock_ sets.
    std::unique_ptr<ServerProcess> startServerOnTestClock() { return startServer({}, clock_.environment()); }

    // The digests of the codes on record, in hex (lower case), in the order issued.
    std::vector<std::string> digestsOnRecord() {
        const char* sql = "SELECT lower(hex(code_digest)) FROM restore_codes ORDER BY issued_at_ms";
        std::vector<std::string> digests;
        if (GetParam() == StoreKind::PostgreSQL) {
            std::optional<std::string> joined =
                PrivatePostgres::shared()->query(databaseUrl_,
                                                 "SELECT string_agg(encode(code_digest, 'hex'), ',' ORDER BY "
                                                 "issued_at_ms) FROM restore_codes");
            std::stringstream list(joined.value_or(""));
            for (std::string digest; std::getline(list, digest, ',');)
                digests.push_back(digest);
            return digests;
        }
        sqlite3* db = nullptr;
        sqlite3_stmt* rows = nullptr;
        const std::string path = databaseUrl_.substr(std::string("sqlite:").size());
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql, -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW)
                digests.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return digests;
    }

    ClockAhead clock_{scratch_.path()};
};

httplib::Result askCode(httplib::Client& client, const std::string& userId, const std::string& key = {}) {
    return client.Post("/restore/code", "userId=" + formEncode(userId) + optionalField("userKey", key),
                       "application/x-www-form-urlencoded");
}

httplib::Result askOperatorCode(httplib::Client& client, const std::string& userId, int version) {
    return client.Post("/info/restore-code", {{"Authorization", "Bearer "s + kOperatorToken}},
                       "userId=" + userId + "&version=" + std::to_string(version),
                       "application/x-www-form-urlencoded");
}

// A code from a 200 answer; empty (with a failure) otherwise.
std::string codeFrom(const httplib::Result& answer) {
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << "no code: " << (answer ? answer->status : -1) << " " << (answer ? answer->body : "");
        return {};
    }
    return answer->body;
}

int statusOf(const httplib::Result& answer) {
    return answer ? answer->status : -1;
}

std::string hexOf(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char ch : bytes) {
        hex += kHex[static_cast<unsigned char>(ch) >> 4];
        hex += kHex[static_cast<unsigned char>(ch) & 0x0f];
    }
    return hex;
}

// A served body's fields by name.
std::map<std::string, std::string> fieldsOf(const std::string& body) {
    std::string error;
    std::map<std::string, std::string> fields;
    for (const gameserver::FormField& field :
         gameserver::decodeForm(body, error).value_or(std::vector<gameserver::FormField>{}))
        fields[field.name] = field.value;
    return fields;
}

TEST_P(RestoreCodesTest, ACodeBringsBackBothDocumentsOnceAndIsKeptOnlyAsADigest) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // Bytes a cipher text and its encoding exercise: '+', '=', '/', '&', '%', NUL, high bytes.
    const std::string progress = "prog+/=&%\0\xff\x80 ress"s;
    const std::string goods = "go+ods&=%\0\x01\xfe"s;
    ASSERT_EQ(statusOf(upload(client, "-42", "an older version")), 200);
    ASSERT_EQ(statusOf(uploadBoth(client, "-42", progress, goods)), 200);

    auto issued = askCode(client, "-42");
    const std::string code = codeFrom(issued);
    ASSERT_TRUE(std::regex_match(code, std::regex("[23456789ABCDEFGHJKMNPQRSTUVWXYZ]{8}"))) << code;
    EXPECT_EQ(issued->get_header_value("X-Backup-Version"), "2");
    EXPECT_TRUE(std::regex_match(issued->get_header_value("X-Code-Expires-At"),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << issued->get_header_value("X-Code-Expires-At");
    EXPECT_EQ(issued->get_header_value("Cache-Control"), "no-store");

    // The operator sees the goods beside the progress.
    auto progressRead = operatorGet(client, "/info/get?userId=-42");
    ASSERT_TRUE(progressRead);
    EXPECT_EQ(progressRead->body, progress);
    EXPECT_EQ(progressRead->get_header_value("X-Backup-Has-Goods"), "yes");
    auto goodsRead = operatorGet(client, "/info/get?userId=-42&part=goods");
    ASSERT_TRUE(goodsRead);
    EXPECT_EQ(goodsRead->body, goods);
    auto olderRead = operatorGet(client, "/info/get?userId=-42&version=1");
    ASSERT_TRUE(olderRead);
    EXPECT_EQ(olderRead->get_header_value("X-Backup-Has-Goods"), "no");
    EXPECT_EQ(statusOf(operatorGet(client, "/info/get?userId=-42&version=1&part=goods")), 404);

    // Typed as shown, in lower case: the same code.
    std::string typed = code.substr(0, 4) + "-" + code.substr(4);
    std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return std::tolower(c); });
    auto served = client.Get("/restore/" + typed);
    ASSERT_TRUE(served);
    ASSERT_EQ(served->status, 200) << served->body;
    EXPECT_EQ(served->get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(served->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(served->get_header_value("X-Backup-Version"), "2");
    const auto fields = fieldsOf(served->body);
    ASSERT_EQ(fields.size(), 2u) << served->body;
    EXPECT_EQ(fields.at("userData1"), progress);
    EXPECT_EQ(fields.at("userData2"), goods);
    EXPECT_EQ(statusOf(client.Get("/restore/" + code)), 404) << "a code serves once";

    // A version without goods comes back without the field.
    const std::string olderCode = codeFrom(askOperatorCode(client, "-42", 1));
    auto older = client.Get("/restore/" + olderCode);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->body, "userData1=an%20older%20version");

    EXPECT_EQ(digestsOnRecord(), (std::vector<std::string>{hexOf(gameserver::sha256Of(code)),
                                                           hexOf(gameserver::sha256Of(olderCode))}));
    const std::string log = server->log();
    for (const std::string& secret : {code, olderCode, typed})
        EXPECT_EQ(log.find(secret), std::string::npos) << "a code is never logged";
    EXPECT_NE(log.find(" GET /restore/<redacted> 200 "), std::string::npos) << log;
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    for (const char* counted :
         {"brickmoor_restore_codes_issued_total{by=\"player\"} 1\n",
          "brickmoor_restore_codes_issued_total{by=\"operator\"} 1\n", "brickmoor_restores_served_total 2\n",
          "brickmoor_restores_refused_total{reason=\"no_such_code\"} 1\n",
          "brickmoor_requests_total{path=\"/restore/<redacted>\",status=\"404\"} 1\n"})
        EXPECT_NE(metrics->body.find(counted), std::string::npos) << counted << metrics->body;
}

TEST_P(RestoreCodesTest, TheHistoryShowsWhichVersionEachCodeServedAndAServedVersionIsKept) {
    // Just past the start of an hour, so that every upload falls in it.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    clock_.set(static_cast<long>((now / 3600 + 1) * 3600 + 5 - now));
    auto server = startServer({"--history", "1"}, clock_.environment());
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    // Version 1 stays as the first of its hour; 2 would go with the next upload but for its code.
    for (const char* data : {"one", "two"})
        ASSERT_EQ(statusOf(upload(client, "9", data)), 200);
    const std::string playerCode = codeFrom(askCode(client, "9"));
    for (const char* data : {"three", "four"})
        ASSERT_EQ(statusOf(upload(client, "9", data)), 200);
    const std::string operatorCode = codeFrom(askOperatorCode(client, "9", 1));
    ASSERT_EQ(statusOf(client.Get("/restore/" + operatorCode)), 200);

    auto history = operatorGet(client, "/info/history?userId=9");
    ASSERT_TRUE(history);
    const std::string at = R"("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z")";
    const std::string version =
        R"(\{"version":(\d),"receivedAtMs":\d+,"receivedAt":)" + at + R"(,"size":\d+,)";
    EXPECT_TRUE(std::regex_match(
        history->body,
        std::regex(R"(\[)" + version + R"("restores":\[\{"issuedAt":)" + at + R"(,"expiresAt":)" + at +
                   R"(,"servedAt":)" + at + R"(,"by":"operator"\}\]\},)" + version +
                   R"("restores":\[\{"issuedAt":)" + at + R"(,"expiresAt":)" + at +
                   R"(,"servedAt":null,"by":"player"\}\]\},)" + version + R"("restores":\[\]\}\])")))
        << history->body;
    EXPECT_NE(history->body.find(R"("version":2,)"), std::string::npos) << history->body;

    auto served = client.Get("/restore/" + playerCode);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, "userData1=two");
    // Used, the code holds its version no longer.
    ASSERT_EQ(statusOf(upload(client, "9", "five")), 200);
    EXPECT_EQ(statusOf(operatorGet(client, "/info/get?userId=9&version=2")), 404);
}

TEST_P(RestoreCodesTest, CodesExpireAfterADayAnIdGetsFiveADayAndOldRecordsGo) {
    auto server = startServerOnTestClock();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    ASSERT_EQ(statusOf(upload(client, "12", "progress")), 200);
    std::vector<std::string> codes;
    for (int i = 0; i < 5; ++i)
        codes.push_back(codeFrom(askCode(client, "12")));
    auto refused = askCode(client, "12");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    const long retryAfter = std::atol(refused->get_header_value("Retry-After").c_str());
    EXPECT_GT(retryAfter, kDaySeconds - 60);
    EXPECT_LE(retryAfter, kDaySeconds);
    // The operator's codes count towards no limit.
    const std::string operatorCode = codeFrom(askOperatorCode(client, "12", 1));

    clock_.set(kDaySeconds - 60);
    EXPECT_EQ(statusOf(client.Get("/restore/" + codes[0])), 200) << "a code is good for a day";
    EXPECT_EQ(statusOf(askCode(client, "12")), 429);
    // Past a day (and the time the codes took to issue).
    clock_.set(kDaySeconds + 120);
    for (const std::string& expired : {codes[1], operatorCode})
        EXPECT_EQ(statusOf(client.Get("/restore/" + expired)), 404) << "expired";
    const std::string fresh = codeFrom(askCode(client, "12"));
    EXPECT_EQ(statusOf(client.Get("/restore/" + fresh)), 200);
    EXPECT_EQ(digestsOnRecord().size(), 7u);

    // Records stay for the history 30 days past their expiry, then go with the next code issued.
    clock_.set(33 * kDaySeconds);
    const std::string later = codeFrom(askCode(client, "12"));
    EXPECT_EQ(digestsOnRecord(), std::vector<std::string>{hexOf(gameserver::sha256Of(later))});
}

TEST_P(RestoreCodesTest, AnOwnedIdsCodesNeedItsKeyAndBadRequestsAreRefused) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    ASSERT_EQ(statusOf(upload(client, "20", "owned", kKey)), 200);
    ASSERT_EQ(statusOf(upload(client, "21", "not owned")), 200);
    const struct {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"the owned id without its key", "userId=20", 403},
        {"the owned id with another key", "userId=20&userKey=other", 403},
        {"the owned id with its key", "userId=20&userKey="s + kKey, 200},
        {"an id owned by no key, without one", "userId=21", 200},
        {"an id with no backups", "userId=22", 404},
        {"no userId", "userKey=x", 400},
        {"a userId that is not one", "userId=2x", 400},
        {"an empty key", "userId=21&userKey=", 400},
        {"a bad encoding", "userId=%zz", 400},
    };
    for (const auto& request : cases) {
        SCOPED_TRACE(request.name);
        auto answer = client.Post("/restore/code", request.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, request.status) << answer->body;
        if (request.status != 200) {
            EXPECT_EQ(answer->body.find('\n'), answer->body.size() - 1) << answer->body;
        }
    }
    // The operator needs the token and a version that is kept, not the key.
    const struct {
        const char* name;
        std::string token;
        std::string body;
        int status;
    } operatorCases[] = {
        {"no token", "", "userId=20&version=1", 401},
        {"a version", kOperatorToken, "userId=20&version=1", 200},
        {"no such version", kOperatorToken, "userId=20&version=2", 404},
        {"no version", kOperatorToken, "userId=20", 400},
    };
    for (const auto& request : operatorCases) {
        SCOPED_TRACE(request.name);
        auto answer = client.Post("/info/restore-code", {{"Authorization", "Bearer " + request.token}},
                                  request.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, request.status) << answer->body;
    }
    EXPECT_EQ(server->log().find(kKey), std::string::npos) << "the key is never logged";
}

TEST_P(RestoreCodesTest, AnAddressThatKeepsFailingIsRefusedForAMinute) {
    auto server = startServerOnTestClock();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    ASSERT_EQ(statusOf(upload(client, "30", "progress")), 200);
    const std::string code = codeFrom(askCode(client, "30"));
    // Unknown codes, and what is no code at all (a look-alike letter, a wrong length, bad encoding).
    const std::vector<std::string> guesses = {"AAAA-AAAA", "2345%206789", "ABCDEFGO", "ABCDEFG",
                                              "ABCDEFGHJ", "%zz",         "",         "BBBBBBBB",
                                              "CCCCCCCC",  "DDDDDDDD"};
    for (const std::string& guess : guesses)
        EXPECT_EQ(statusOf(client.Get("/restore/" + guess)), 404) << guess;
    auto limited = client.Get("/restore/" + code);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429) << "even a good code, while limited";
    EXPECT_EQ(limited->get_header_value("Retry-After"), "60");
    clock_.set(61);
    EXPECT_EQ(statusOf(client.Get("/restore/" + code)), 200) << "a minute later";
    auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("brickmoor_restores_refused_total{reason=\"client_limited\"} 1\n"),
              std::string::npos)
        << metrics->body;
}

// Guesses sent at once, each on a connection of its own, get no more tries than guesses in a row.
TEST_P(RestoreCodesTest, GuessesSentAtOnceFromOneAddressGetNoMoreThanTheLimit) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    constexpr int kGuesses = 30;
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::future<int>> answers;
    for (int i = 0; i < kGuesses; ++i) {
        answers.push_back(std::async(std::launch::async, [&] {
            httplib::Client client = clientOf(*server);
            started.wait();
            return statusOf(client.Get("/restore/AAAAAAAA"));
        }));
    }
    go.set_value();
    std::map<int, int> statuses;
    for (std::future<int>& answer : answers)
        ++statuses[answer.get()];
    EXPECT_EQ(statuses, (std::map<int, int>{{404, 10}, {429, kGuesses - 10}}));
}

TEST_P(RestoreCodesTest, OfTwoLookupsOfOneCodeAtOnceOneIsServed) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client setup = clientOf(*server);
    ASSERT_EQ(statusOf(upload(setup, "40", "progress")), 200);
    constexpr int kCodes = 8;
    for (int round = 0; round < kCodes; ++round) {
        const std::string code = codeFrom(askOperatorCode(setup, "40", 1));
        std::promise<void> go;
        std::shared_future<void> started = go.get_future().share();
        const auto lookup = [&] {
            httplib::Client client = clientOf(*server);
            started.wait();
            return statusOf(client.Get("/restore/" + code));
        };
        auto first = std::async(std::launch::async, lookup);
        auto second = std::async(std::launch::async, lookup);
        go.set_value();
        std::vector<int> statuses = {first.get(), second.get()};
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, (std::vector<int>{200, 404})) << "round " << round;
    }
}

using RestoreCodesAcrossInstancesTest = RestoreCodesTest;

// Instances on one database agree on the five a day and on which code was used.
TEST_P(RestoreCodesAcrossInstancesTest, ShareTheDailyLimitAndServeEachCodeOnce) {
    auto first = startServer();
    auto second = startServer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    httplib::Client clients[] = {clientOf(*first), clientOf(*second)};
    ASSERT_EQ(statusOf(upload(clients[0], "50", "progress")), 200);
    std::vector<std::string> codes;
    for (int i = 0; i < 5; ++i)
        codes.push_back(codeFrom(askCode(clients[i % 2], "50")));
    for (httplib::Client& client : clients)
        EXPECT_EQ(statusOf(askCode(client, "50")), 429);
    EXPECT_EQ(statusOf(clients[1].Get("/restore/" + codes[0])), 200);
    EXPECT_EQ(statusOf(clients[0].Get("/restore/" + codes[0])), 404);
}

INSTANTIATE_TEST_SUITE_P(Stores, RestoreCodesAcrossInstancesTest, ::testing::Values(StoreKind::PostgreSQL),
                         storeName);

INSTANTIATE_TEST_SUITE_P(Stores, RestoreCodesTest,
                         ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL), storeName);

}  // namespace
}  // namespace servertest
