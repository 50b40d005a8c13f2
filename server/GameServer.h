// The HTTP face of the server: the game's requests (the clock, the backup upload, and a restore code
// asked for and looked up), the operator's reads and restore codes behind a bearer token, health and
// metrics, and one log line per request. Served by
// event loops (one per core) on which connections cost no thread; store calls run on a pool of their
// own, so that no loop waits for a commit.
#pragma once

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "server/BackupStore.h"
#include "server/BodyBudget.h"
#include "server/ConnectionRegistry.h"
#include "server/EventLoops.h"
#include "server/FailedLookupLimiter.h"
#include "server/HttpLimits.h"
#include "server/HttpListener.h"
#include "server/HttpService.h"
#include "server/OperatorToken.h"
#include "server/ServerMetrics.h"

namespace gameserver {

class GameServer final : public RequestHandler {
public:
    // token: nothing means the operator endpoints do not exist. storeThreads: how many store calls may
    // run at once (uploads waiting for their commit among them).
    GameServer(BackupStore& store, std::optional<OperatorToken> token, int storeThreads,
               const HttpLimits& limits);

    // The port bound (the chosen one when port is 0), or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when serving failed.
    bool run();
    // From any thread but the event loop's: stops accepting, lets the requests in flight finish within
    // kStopGrace and cuts off the rest; returns once serving has ended.
    void stop();

    std::size_t bodyLimit(const HttpRequestHeader& header) const override;
    void handle(HttpRequest request, const boost::asio::ip::address& client, Reply reply) override;
    void answered(const RequestRecord& record) override;

private:
    using Client = boost::asio::ip::address;
    struct Route;
    static const Route* routeOf(const HttpRequest& request);

    HttpResponse answerTime(const HttpRequest& request, const Client& client);
    HttpResponse answerUpload(const HttpRequest& request, const Client& client);
    HttpResponse answerGet(const HttpRequest& request, const Client& client);
    HttpResponse answerHistory(const HttpRequest& request, const Client& client);
    HttpResponse answerCodeForPlayer(const HttpRequest& request, const Client& client);
    HttpResponse answerCodeForOperator(const HttpRequest& request, const Client& client);
    HttpResponse answerRestore(const HttpRequest& request, const Client& client);
    HttpResponse answerHealth(const HttpRequest& request, const Client& client);
    HttpResponse answerMetrics(const HttpRequest& request, const Client& client);
    // The route's answer, or 500 when it failed.
    HttpResponse answerSafely(const Route& route, const HttpRequest& request, const Client& client);
    // Draws a code and has the store record it (drawing again should its digest be taken).
    HttpResponse issueCode(CodeIssue issue);
    // The refusal when the request may not use the operator endpoints.
    std::optional<HttpResponse> refuseOperator(const HttpRequest& request) const;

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
    FailedLookupLimiter failedLookups_;
    const HttpLimits limits_;
    // Declared in the order they must outlive each other: connections leave the registry as the event
    // loops drop them, and the store pool posts answers to the loops until it is joined.
    ConnectionRegistry registry_;
    BodyBudget bodies_{kMaxBodyBytesInFlight};
    EventLoops loops_;
    HttpListener listener_;
    boost::asio::thread_pool storeWorkers_;

    std::mutex runMutex_;
    std::condition_variable runEnded_;
    bool ended_ = false;
};

}  // namespace gameserver
