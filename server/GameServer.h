// The HTTP face of the server on cpp-httplib's thread pool: the game's two requests (the clock and
// the backup upload), the operator's reads behind a bearer token, health and metrics, and one log
// line per request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>

#include "server/BackupStore.h"
#include "server/OperatorToken.h"
#include "server/ServerMetrics.h"

namespace gameserver {

class GameServer {
public:
    // token: nothing means the operator endpoints do not exist.
    GameServer(BackupStore& store, std::optional<OperatorToken> token, int threads);

    // The port bound (the chosen one when port is 0), or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when serving failed.
    bool run();
    // Safe from any thread.
    void stop();

private:
    void handleTime(httplib::Response& res);
    void handleUpload(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader);
    void handleGet(const httplib::Request& req, httplib::Response& res);
    void handleHistory(const httplib::Request& req, httplib::Response& res);
    void handleHealth(httplib::Response& res);
    // False (with the answer set) when the request may not use the operator endpoints.
    bool admitOperator(const httplib::Request& req, httplib::Response& res);
    void logRequest(const httplib::Request& req, const httplib::Response& res);

    // Runs one store call, counting its duration in the metrics.
    template <typename Call>
    auto timed(Call&& call) {
        const auto started = std::chrono::steady_clock::now();
        auto result = call();
        metrics_.observeStoreSeconds(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return result;
    }

    BackupStore& store_;
    std::optional<OperatorToken> token_;
    ServerMetrics metrics_;
    httplib::Server http_;
};

}  // namespace gameserver
