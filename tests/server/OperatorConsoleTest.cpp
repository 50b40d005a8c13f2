// The operator console's page as the real server serves it: its files byte for byte as they are in
// server/console/, each with the headers that keep the page to itself, only where the operator
// endpoints exist; and the token check its sign-in uses. (tests/console drives the page in a browser.)
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using ConsoleTest = StoreFixture;

// Compared as one exact string, so a change to the served policy, even of its order, has to be
// made here too. The last three directives do not fall back to default-src, which is why each is
// spelled out as 'none'.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// Binary mode keeps the line ends as they are on disk, which a byte for byte comparison needs. A
// file that cannot be opened gives an empty string, so callers have to check for that.
std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(BRICKMOOR_CONSOLE_SOURCE) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// These are EXPECTs, so one wrong header does not hide the others or stop the caller's remaining
// checks.
void expectPageHeaders(const httplib::Response& answer) {
    EXPECT_EQ(answer.get_header_value("Content-Security-Policy"), kPolicy);
    EXPECT_EQ(answer.get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer.get_header_value("Referrer-Policy"), "no-referrer");
}

// Each target is fetched twice, by GET for the contents and by HEAD for the same size without
// them. The target with a query shows that the query plays no part in choosing the file.
TEST_P(ConsoleTest, ThePageAndItsFilesAreServedAsCommittedWithStrictHeaders) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    struct Case {
        const char* target;
        const char* file;
        const char* contentType;
    };
    for (const Case& c : std::vector<Case>{
             {"/operator/", "index.html", "text/html; charset=utf-8"},
             {"/operator/app.js", "app.js", "text/javascript; charset=utf-8"},
             {"/operator/app.css", "app.css", "text/css; charset=utf-8"},
             {"/operator/app.js?v=2", "app.js", "text/javascript; charset=utf-8"},
         }) {
        SCOPED_TRACE(c.target);
        auto answer = client.Get(c.target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.contentType);
        const std::string committed = sourceFile(c.file);
        // Without this, a source file that could not be read would match an empty answer.
        ASSERT_FALSE(committed.empty());
        EXPECT_EQ(answer->body, committed);
        expectPageHeaders(*answer);

        // HEAD has to announce the length GET would send, although its own body is empty.
        auto head = client.Head(c.target);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(committed.size()));
        EXPECT_TRUE(head->body.empty());
    }
}

TEST_P(ConsoleTest, TheBarePathRedirectsAndNothingElseIsServed) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);

    auto bare = client.Get("/operator");
    ASSERT_TRUE(bare);
    // The client must not follow redirects here, or the 301 and its Location would be replaced by
    // the answer of the page itself.
    EXPECT_EQ(bare->status, 301);
    EXPECT_EQ(bare->get_header_value("Location"), "/operator/");
    expectPageHeaders(*bare);

    // Near misses of the served paths: an unknown name, a step up with "..", the source folder's
    // name, a doubled slash, and names that merely begin with "/operator". Each has to end as an
    // unknown path, so neither prefix matching nor path clean-up may make one of them work.
    for (const char* target :
         {"/operator/missing.js", "/operator/../info/get?userId=1", "/operator/console/app.js",
          "/operator//app.js", "/operatorx", "/operator.js"}) {
        SCOPED_TRACE(target);
        auto answer = client.Get(target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->body, "not found\n");
    }

    // The path exists but the method does not fit, so the answer is 405 with the allowed methods
    // rather than the 404 above.
    auto posted = client.Post("/operator/", "", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    EXPECT_EQ(posted->get_header_value("Allow"), "GET, HEAD");
}

// The server is started directly with nothing but a database. The token check then answers 404
// like any unknown path, not the 401 it gives when a token is set.
TEST_P(ConsoleTest, WithoutATokenFileThereIsNoConsole) {
    const std::string log = scratch_.file("no-token.log");
    auto server = ServerProcess::start({"--db", databaseUrl_}, log);
    // The log is read from its file because a failed start leaves no server object to ask.
    ASSERT_NE(server, nullptr) << ReadLog(log);
    httplib::Client client = clientOf(*server);
    for (const char* target : {"/operator", "/operator/", "/operator/app.js", "/info/operator"}) {
        SCOPED_TRACE(target);
        auto answer = client.Get(target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
        EXPECT_EQ(answer->body, "not found\n");
    }
}

// The sign-in's question: answered 200 for the operator's token alone, and the same 401 as the other
// operator endpoints for anything else.
TEST_P(ConsoleTest, TheTokenCheckAdmitsTheOperatorsTokenAlone) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    httplib::Client client = clientOf(*server);
    const std::string token = kOperatorToken;
    // The token with an extra letter would pass a check that compares only the token's length, and
    // the right token under Basic would pass one that ignores the scheme. The empty string stands
    // for a request without the header.
    for (const auto& [authorization, status] : std::vector<std::pair<std::string, int>>{
             {"", 401},
             {"Bearer wrong", 401},
             {"Bearer " + token + "x", 401},
             {"Basic " + token, 401},
             {"Bearer " + token, 200},
         }) {
        SCOPED_TRACE(authorization);
        httplib::Headers headers;
        if (!authorization.empty()) headers.emplace("Authorization", authorization);
        auto answer = client.Get("/info/operator", headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, status);
        // A 401 has to name the scheme it expects.
        if (status == 401) {
            EXPECT_EQ(answer->get_header_value("WWW-Authenticate"), "Bearer");
        }
    }
    // Checked last, when the log has had the chance to record the token from both admitted and
    // refused requests.
    EXPECT_EQ(server->log().find(token), std::string::npos) << "the token must never be logged";
}

// The console serves no data: it needs nothing of the store, so one store kind shows it.
INSTANTIATE_TEST_SUITE_P(Stores, ConsoleTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
