#include "server/bench/NoopServer.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "server/BackupRequests.h"
#include "server/ServerOptions.h"

namespace serverload {

namespace {

gameserver::HttpLimits defaultLimits() {
    const gameserver::ServerOptions defaults;
    gameserver::HttpLimits limits;
    limits.requestTimeout = std::chrono::seconds(defaults.requestTimeoutSeconds);
    limits.maxConnections = defaults.maxConnections;
    limits.maxConnectionsPerClient = defaults.maxConnectionsPerClient;
    return limits;
}

}  // namespace

NoopServer::NoopServer()
    : limits_(defaultLimits()),
      registry_(limits_.maxConnections, limits_.maxConnectionsPerClient),
      // As many loops as the server runs: one per core.
      loops_(std::max(1u, std::thread::hardware_concurrency())),
      listener_(loops_, *this, limits_, registry_, bodies_) {
    port_ = listener_.bind("127.0.0.1", 0);
    listener_.start();
    thread_ = std::thread([this] { loops_.run(); });
}

NoopServer::~NoopServer() {
    listener_.stop();
    loops_.finish();
    thread_.join();
}

std::size_t NoopServer::bodyLimit(const gameserver::HttpRequestHeader&) const {
    return gameserver::kMaxBodyBytes;
}

void NoopServer::handle(gameserver::HttpRequest request, const boost::asio::ip::address&,
                        gameserver::Reply reply) {
    namespace http = boost::beast::http;
    if (request.method() == http::verb::post) return reply(gameserver::textAnswer(200, "stored 1"));
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    gameserver::HttpResponse time(http::status::ok, 11);
    time.set(http::field::content_type, gameserver::kPlainText);
    time.body() = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    reply(std::move(time));
}

}  // namespace serverload
