// The game's two requests, made through the engine's own HTTP client in the game's wire format,
// against the real server.
#include <chrono>
#include <thread>

#include "engine/scheduler/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "profile/KvEncrypt.h"
#include "server/ServerTestSupport.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

class GameClientTest : public StoreFixture {
protected:
    void TearDown() override {
        eng::HttpClient::destroyInstance();
        queue_.runPending();
    }

    // Sends one request the way the game does and runs main-thread tasks until it completes.
    eng::HttpResponse send(eng::HttpRequest::Type type, const std::string& url, std::string body = {}) {
        eng::HttpClient* client = eng::HttpClient::getInstance();
        client->setTaskQueue(&queue_);
        client->setTimeouts(2.0, 5.0);
        std::optional<eng::HttpResponse> done;
        eng::HttpRequest request;
        request.setRequestType(type);
        request.setUrl(url);
        request.setHeaders({"Content-Type: application/x-www-form-urlencoded"});
        request.setRequestData(std::move(body));
        request.setResponseCallback([&](const eng::HttpResponse& response) { done = response; });
        client->send(std::move(request));
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            queue_.runPending();
            std::this_thread::sleep_for(1ms);
        }
        return done.value_or(eng::HttpResponse());
    }

    eng::TaskQueue queue_;
};

TEST_P(GameClientTest, TimeRequestAndBackupUploadAsTheGameSendsThem) {
    auto server = startServer();
    ASSERT_NE(server, nullptr);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());

    const eng::HttpResponse time = send(eng::HttpRequest::Type::GET, base + "/time/");
    EXPECT_TRUE(time.isSucceed());
    EXPECT_EQ(time.getResponseCode(), 200);
    const long serverTime = std::atol(time.getResponseData().c_str());  // read the way the game reads it
    EXPECT_NEAR(static_cast<double>(serverTime),
                static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()),
                5.0);

    // A saved profile as the desktop cipher writes it (base64 with '+', '/' and '='), a little over
    // the 8 KB some form parsers stop at.
    std::string saved;
    while (saved.size() < 9000)
        saved += "Zm9v+YmFy/YmF6=";
    const std::string deviceId = "1999999999";
    const eng::HttpResponse backup =
        send(eng::HttpRequest::Type::POST, base + "/info/set",
             "userId=" + KvEncrypt::URLEncode(deviceId) + "&userData1=" + KvEncrypt::URLEncode(saved));
    EXPECT_TRUE(backup.isSucceed()) << backup.getErrorBuffer();
    EXPECT_EQ(backup.getResponseCode(), 200);

    httplib::Client support = clientOf(*server);
    auto restored = operatorGet(support, "/info/get?userId=" + deviceId);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->status, 200);
    EXPECT_EQ(restored->body, saved);
    // The engine's client keeps its connection open; closing it first lets the server stop at once.
    eng::HttpClient::destroyInstance();
}

INSTANTIATE_TEST_SUITE_P(Stores, GameClientTest, ::testing::Values(StoreKind::SQLite, StoreKind::PostgreSQL),
                         storeName);

}  // namespace
}  // namespace servertest
