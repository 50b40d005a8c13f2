// The bounds of the server's HTTP layer against the real program: what a client may send, for how
// long, over how many connections, and what it gets when it oversteps; and that stopping is bounded.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/BackupRequests.h"
#include "server/RawClient.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// How long a test waits for an answer that needs no more than the server's own work.
constexpr auto kPrompt = 2s;

const std::string kHost = "Host: 127.0.0.1\r\n";
// Sent behind a request the server must refuse: it must never be answered.
const std::string kSmuggled = "GET /time/ HTTP/1.1\r\n" + kHost + "\r\n";

std::string chunked(const std::string& body) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    return size + body + "\r\n0\r\n\r\n";
}

class LimitsTest : public StoreFixture {
protected:
    // The answers to bytes sent on a fresh connection, read until the server closes it.
    std::string exchange(int port, const std::string& bytes) {
        RawClient client(port);
        EXPECT_TRUE(client.connected());
        client.send(bytes);
        std::string answers = client.readUntilClosed(kPrompt);
        EXPECT_TRUE(client.closed()) << "the server keeps the connection open after:\n" << answers;
        return answers;
    }

    // Versions stored for id (0 when none).
    int storedVersions(const ServerProcess& server, const std::string& id) {
        httplib::Client client = clientOf(server);
        auto history = operatorGet(client, "/info/history?userId=" + id);
        if (!history || history->status != 200) return 0;
        int versions = 0;
        for (std::size_t at = history->body.find("\"version\""); at != std::string::npos;
             at = history->body.find("\"version\"", at + 1))
            ++versions;
        return versions;
    }
};

TEST_P(LimitsTest, ABodyWhereNoneIsAllowedIsRefusedBeforeItIsSent) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::vector<std::string> requests = {
        "GET /time/",
        "GET /health",
        "GET /metrics",
        "GET /info/get?userId=1",
        "GET /info/history?userId=1",
        "POST /time/",
        "POST /nowhere",
        "GET /info/set",
        "PUT /info/set",
    };
    const std::vector<std::string> framings = {
        "Content-Length: 17179869184\r\n",
        "Transfer-Encoding: chunked\r\n",
        "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
    };
    for (const std::string& request : requests) {
        for (const std::string& framing : framings) {
            SCOPED_TRACE(request + " with " + framing);
            // The header alone: the answer must not wait for the body.
            const std::string answers =
                exchange(server->port(), request + " HTTP/1.1\r\n" + kHost + framing + "\r\n");
            EXPECT_EQ(statusesIn(answers), std::vector<int>{413}) << answers;
            EXPECT_NE(answers.find("\r\n\r\nbody over the limit\n"), std::string::npos) << answers;
        }
    }
}

TEST_P(LimitsTest, AnUploadIsReadWithinItsLimitAndNeverDecoded) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string upload =
        "POST /info/set HTTP/1.1\r\n" + kHost + "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string form = "userId=31&userData1=plain";

    // Refused from its declared length, before any of it is sent; and so without "100 Continue".
    for (const std::string& expect : {""s, "Expect: 100-continue\r\n"s}) {
        const std::string answers =
            exchange(server->port(), upload + expect + "Content-Length: 17179869184\r\n\r\n");
        EXPECT_EQ(statusesIn(answers), std::vector<int>{413}) << answers;
    }

    // A client that waits for "100 Continue" gets it, then the answer to its body.
    RawClient waiting(server->port());
    waiting.send(upload + "Expect: 100-continue\r\nContent-Length: " + std::to_string(form.size()) +
                 "\r\n\r\n");
    EXPECT_EQ(statusesIn(waiting.readUntil("\r\n\r\n", kPrompt)), std::vector<int>{100});
    waiting.send(form);
    const std::string continued = waiting.readUntil("stored", kPrompt);
    EXPECT_EQ(statusesIn(continued), (std::vector<int>{100, 200})) << continued;

    // Chunked framing is read like a declared length...
    RawClient chunks(server->port());
    chunks.send(upload + "Transfer-Encoding: chunked\r\n\r\n" + chunked(form));
    EXPECT_NE(chunks.readUntil("stored", kPrompt).find("\r\n\r\nstored 2\n"), std::string::npos);
    // ...and cut off at the limit.
    const std::string tooLong =
        exchange(server->port(), upload + "Transfer-Encoding: chunked\r\n\r\n" +
                                     chunked("userId=31&userData1=" + std::string(7 << 20, 'a')));
    EXPECT_EQ(statusesIn(tooLong), std::vector<int>{413}) << tooLong;

    // A compressed body is refused, not inflated: "userId=31&userData1=gz" through gzip.
    const std::string gzipped =
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x2b\x2d\x4e\x2d\xf2\x4c\xb1\x35\x36\x54"
        "\x2b\x05\xb2\x5c\x12\x4b\x12\x0d\x6d\xd3\xab\x00\x6a\xd7\x05\x69\x16\x00\x00\x00"s;
    for (const std::string& framing :
         {"Content-Length: " + std::to_string(gzipped.size()) + "\r\n\r\n" + gzipped,
          "Transfer-Encoding: chunked\r\n\r\n" + chunked(gzipped)}) {
        const std::string answers = exchange(server->port(), upload + "Content-Encoding: gzip\r\n" + framing);
        EXPECT_EQ(statusesIn(answers), std::vector<int>{415}) << answers;
    }
    EXPECT_EQ(storedVersions(*server, "31"), 2);
}

TEST_P(LimitsTest, HeaderFloodsAndLongTargetsAreRefused) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    std::string manyFields;
    for (int i = 0; i < 150; ++i)
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"150 header fields", "GET /time/ HTTP/1.1\r\n" + kHost + manyFields + "\r\n", 431},
        {"a 20 KB header field",
         "GET /time/ HTTP/1.1\r\n" + kHost + "X-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431},
        {"a 3000-byte target", "GET /time/?" + std::string(3000, 't') + " HTTP/1.1\r\n" + kHost + "\r\n",
         414},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answers = exchange(server->port(), c.request + kSmuggled);
        EXPECT_EQ(statusesIn(answers), std::vector<int>{c.status}) << answers;
    }

    // Five million header lines: refused once the header's bound is passed, long before the end.
    RawClient flood(server->port());
    flood.send("GET /time/ HTTP/1.1\r\n" + kHost);
    std::string lines;
    for (int i = 0; i < 16384; ++i)
        lines += "a: b\r\n";
    std::size_t sent = 0;
    while (sent < 5000000 * 6 && flood.send(lines))
        sent += lines.size();
    flood.send("\r\n");
    const std::string answers = flood.readUntilClosed(kPrompt);
    EXPECT_EQ(statusesIn(answers), std::vector<int>{431}) << answers.substr(0, 200);
    EXPECT_TRUE(flood.closed());
}

TEST_P(LimitsTest, RangesAreNotServed) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    std::string ranges = "bytes=0-0";
    for (int i = 1; i < 1000; ++i)
        ranges += "," + std::to_string(i) + "-" + std::to_string(i);
    httplib::Client client = clientOf(*server);
    auto metrics = client.Get("/metrics", {{"Range", ranges}});
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_FALSE(metrics->has_header("Content-Range"));
    EXPECT_EQ(metrics->body.rfind("# HELP brickmoor_requests_total", 0), 0u) << metrics->body.substr(0, 200);
}

TEST_P(LimitsTest, FramingIsStrictAndARefusalEndsTheConnection) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string form = "userId=32&userData1=a";  // 21 bytes
    const std::string upload = "POST /info/set HTTP/1.1\r\n" + kHost;
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"two lengths", upload + "Content-Length: 21\r\nContent-Length: 5\r\n\r\n" + form, 400},
        {"one length twice", upload + "Content-Length: 21\r\nContent-Length: 21\r\n\r\n" + form, 400},
        {"a list of lengths", upload + "Content-Length: 21, 21\r\n\r\n" + form, 400},
        {"a signed length", upload + "Content-Length: +21\r\n\r\n" + form, 400},
        {"a length that is no number", upload + "Content-Length: 2l\r\n\r\n" + form, 400},
        {"length and chunked",
         upload + "Content-Length: 21\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(form), 400},
        {"chunked and length",
         upload + "Transfer-Encoding: chunked\r\nContent-Length: 21\r\n\r\n" + chunked(form), 400},
        {"a coding other than chunked", upload + "Transfer-Encoding: gzip\r\n\r\n" + form, 400},
        {"chunked not last", upload + "Transfer-Encoding: chunked, gzip\r\n\r\n" + chunked(form), 400},
        {"chunked twice",
         upload + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(form), 400},
        {"a chunk size that is no number",
         upload + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + form + "\r\n0\r\n\r\n", 400},
        {"a chunk longer than its size",
         upload + "Transfer-Encoding: chunked\r\n\r\n5\r\n" + form + "\r\n0\r\n\r\n", 400},
        {"bare line feeds", "POST /info/set HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 21\n\n" + form, 400},
        {"space before the colon", upload + "Content-Length : 21\r\n\r\n" + form, 400},
        {"a folded length", upload + "Content-Length: 2\r\n 1\r\n\r\n" + form, 400},
        {"a method with a slash",
         "PO/ST /info/set HTTP/1.1\r\n" + kHost + "Content-Length: 21\r\n\r\n" + form, 400},
        {"HTTP/2.0", "POST /info/set HTTP/2.0\r\n" + kHost + "Content-Length: 21\r\n\r\n" + form, 400},
        {"a body where none is allowed",
         "POST /time/ HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(kSmuggled.size()) +
             "\r\n\r\n",
         413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answers = exchange(server->port(), c.request + kSmuggled);
        EXPECT_EQ(statusesIn(answers), std::vector<int>{c.status}) << answers;
    }
    EXPECT_EQ(storedVersions(*server, "32"), 0);
}

TEST_P(LimitsTest, AHalfClosedClientGetsItsAnswers) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string form = "userId=33&userData1=half";
    RawClient client(server->port());
    client.send("POST /info/set HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(form.size()) +
                "\r\n\r\n" + form + "GET /time/ HTTP/1.1\r\n" + kHost + "\r\n");
    client.finishSending();
    const std::string answers = client.readUntilClosed(kPrompt);
    EXPECT_TRUE(client.closed());
    EXPECT_EQ(statusesIn(answers), (std::vector<int>{200, 200})) << answers;
    EXPECT_NE(answers.find("stored 1\n"), std::string::npos) << answers;
    EXPECT_EQ(storedVersions(*server, "33"), 1);
}

// A fresh client is answered at once however many others hold their connections.
void expectFreshClientsAnswered(const ServerProcess& server) {
    for (int i = 0; i < 5; ++i) {
        httplib::Client fresh("127.0.0.1", server.port());
        fresh.set_connection_timeout(kPrompt);
        fresh.set_read_timeout(kPrompt);
        auto answer = fresh.Get("/time/");
        ASSERT_TRUE(answer) << "request " << i << ": " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
    }
}

TEST_P(LimitsTest, SlowClientsHoldNothingButTheirOwnConnections) {
    auto server = startServer({"--max-connections-per-client", "1000"});
    ASSERT_NE(server, nullptr);
    constexpr int kSlow = 500;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        slow.back()->send("POST /info/set HTTP/1.1\r\n" + kHost + "X-Slow: ");
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int round = 0; trickling && round < 50; ++round) {
            for (auto& client : slow)
                client->send("a");
            std::this_thread::sleep_for(200ms);
        }
    });
    std::this_thread::sleep_for(500ms);
    expectFreshClientsAnswered(*server);
    trickling = false;
    trickle.join();
}

TEST_P(LimitsTest, ManyKeepAliveClientsDoNotHoldUpANewOne) {
    auto server = startServer({"--max-connections-per-client", "1000"});
    ASSERT_NE(server, nullptr);
    constexpr int kClients = 150;
    std::atomic<bool> running{true};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            httplib::Client client = clientOf(*server);
            client.set_keep_alive(true);
            for (int request = 0; running && request < 500; ++request) {
                if (client.Get("/time/")) ++answered;
                std::this_thread::sleep_for(20ms);
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (answered < kClients && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    expectFreshClientsAnswered(*server);
    running = false;
    for (std::thread& client : clients)
        client.join();
}

TEST_P(LimitsTest, AWholeRequestMustArriveWithinItsDeadline) {
    auto server = startServer({"--request-timeout", "1"});
    ASSERT_NE(server, nullptr);
    // Each byte well within any per-read timeout; the request as a whole never done.
    RawClient trickling(server->port());
    trickling.send("GET /time/ HTTP/1.1\r\n" + kHost + "X-Slow: ");
    const auto deadline = std::chrono::steady_clock::now() + 4s;
    while (!trickling.closed() && std::chrono::steady_clock::now() < deadline) {
        trickling.send("a");
        trickling.readUntilClosed(100ms);
    }
    EXPECT_TRUE(trickling.closed());
    expectFreshClientsAnswered(*server);
}

TEST_P(LimitsTest, ConnectionCapsRefuseWithAReason) {
    struct Case {
        const char* option;
        const char* reason;
    };
    for (const Case& c : {Case{"--max-connections-per-client", "too many connections from this address\n"},
                          Case{"--max-connections", "too many connections, try again later\n"}}) {
        SCOPED_TRACE(c.option);
        auto server = startServer({c.option, "3"});
        ASSERT_NE(server, nullptr);
        const std::string time = "GET /time/ HTTP/1.1\r\n" + kHost + "\r\n";
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawClient>(server->port()));
            held.back()->send(time);
            EXPECT_EQ(statusesIn(held.back()->readUntil("\r\n\r\n", kPrompt)), std::vector<int>{200});
        }
        const std::string refused = exchange(server->port(), time);
        EXPECT_EQ(statusesIn(refused), std::vector<int>{503}) << refused;
        EXPECT_NE(refused.find(c.reason), std::string::npos) << refused;

        // A connection that goes makes room for another.
        held.pop_back();
        std::vector<int> statuses;
        const auto deadline = std::chrono::steady_clock::now() + kPrompt;
        while (statuses != std::vector<int>{200} && std::chrono::steady_clock::now() < deadline) {
            RawClient next(server->port());
            next.send(time);
            statuses = statusesIn(next.readUntil("\r\n\r\n", kPrompt));
        }
        EXPECT_EQ(statuses, std::vector<int>{200});
    }
}

TEST_P(LimitsTest, BodiesInFlightShareOneBudget) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    // Uploads of the largest size that declare their length and send nothing more, until one is
    // refused: 256 MB of bodies in flight is about 42 of them.
    const std::string largest = "POST /info/set HTTP/1.1\r\n" + kHost +
                                "Content-Length: " + std::to_string(gameserver::kMaxBodyBytes) + "\r\n\r\n";
    std::vector<std::unique_ptr<RawClient>> waiting;
    std::string refused;
    while (waiting.size() < 50 && refused.empty()) {
        waiting.push_back(std::make_unique<RawClient>(server->port()));
        waiting.back()->send(largest);
        refused = waiting.back()->readUntilClosed(30ms);
    }
    EXPECT_EQ(statusesIn(refused), std::vector<int>{503}) << waiting.size() << " uploads in flight";
    EXPECT_NE(refused.find("too many uploads in progress"), std::string::npos) << refused;
    EXPECT_GE(waiting.size(), 40u);
    // What needs no body is served as ever, and an upload finds room once one goes.
    expectFreshClientsAnswered(*server);
    waiting.front().reset();
    httplib::Client client = clientOf(*server);
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + kPrompt;
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
        auto answer = upload(client, "35", "after");
        status = answer ? std::optional<int>(answer->status) : std::nullopt;
    }
    EXPECT_EQ(status, 200);
}

TEST_P(LimitsTest, StoppingFinishesRequestsInFlightWithinItsBound) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string time = "GET /time/ HTTP/1.1\r\n" + kHost + "\r\n";
    RawClient idle(server->port());
    idle.send(time);
    ASSERT_EQ(statusesIn(idle.readUntil("\r\n\r\n", kPrompt)), std::vector<int>{200});
    // Requests that never finish, and one whose body comes after the signal.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        slow.back()->send("GET /time/ HTTP/1.1\r\n" + kHost + "X-Slow: a");
    }
    const std::string form = "userId=34&userData1=late";
    RawClient late(server->port());
    late.send("POST /info/set HTTP/1.1\r\n" + kHost + "Content-Length: " + std::to_string(form.size()) +
              "\r\n\r\n");
    std::this_thread::sleep_for(200ms);

    int exitCode = -1;
    std::atomic<bool> stopped{false};
    const auto signalled = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration stopping{};
    std::thread stopper([&] {
        exitCode = server->stop();
        stopping = std::chrono::steady_clock::now() - signalled;
        stopped = true;
    });
    // The slow ones go on sending, each byte within any per-read timeout.
    std::thread trickle([&] {
        for (int round = 0; !stopped && round < 100; ++round) {
            for (auto& client : slow)
                client->send("a");
            std::this_thread::sleep_for(100ms);
        }
    });
    idle.readUntilClosed(kPrompt);
    EXPECT_TRUE(idle.closed()) << "an idle connection is closed at once";
    EXPECT_FALSE(RawClient(server->port()).connected()) << "no connection is accepted any more";
    late.send(form);
    const std::string answer = late.readUntilClosed(kPrompt);
    EXPECT_EQ(statusesIn(answer), std::vector<int>{200}) << answer;
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
    stopper.join();
    trickle.join();
    EXPECT_EQ(exitCode, 0) << server->log();
    EXPECT_LT(stopping, 8s) << "the grace for requests in flight is 5 s";
    EXPECT_NE(server->log().find("stopped"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, LimitsTest, ::testing::Values(StoreKind::SQLite), storeName);

}  // namespace
}  // namespace servertest
