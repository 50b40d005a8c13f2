#include "server/GameServer.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <exception>
#include <thread>
#include <variant>

#include "server/BackupRequests.h"
#include "server/OperatorConsole.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HttpResponse contentAnswer(std::string body, const char* contentType) {
    HttpResponse response(http::status::ok, 11);
    response.set(http::field::content_type, contentType);
    response.body() = std::move(body);
    return response;
}
HttpResponse refusalAnswer(const Refusal& refusal) {
    return textAnswer(refusal.status, refusal.reason);
}
HttpResponse storeFailureAnswer() {
    return textAnswer(503, "storage unavailable, try again later");
}
std::string_view rawQuery(const HttpRequest& request) {
    const std::string_view target = request.target();
    const std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}
std::string timestampOfMs(std::int64_t ms) {
    return utcTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

unsigned coreCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

struct GameServer::Route {
    http::verb method;
    std::string_view path;
    // Whether answering may wait for the store, and so runs on the store pool.
    bool usesStore;
    HttpResponse (GameServer::*answer)(const HttpRequest&);
};

GameServer::GameServer(BackupStore& store, std::optional<OperatorToken> token, int storeThreads,
                       const HttpLimits& limits)
    : store_(store),
      token_(std::move(token)),
      limits_(limits),
      registry_(limits.maxConnections, limits.maxConnectionsPerClient),
      loops_(coreCount()),
      listener_(loops_, *this, limits_, registry_, bodies_),
      storeWorkers_(static_cast<std::size_t>(storeThreads)) {}

int GameServer::bind(const std::string& host, int port) {
    return listener_.bind(host, port);
}

bool GameServer::run() {
    listener_.start();
    loops_.run();
    {
        std::lock_guard lock(runMutex_);
        ended_ = true;
    }
    runEnded_.notify_all();
    return true;
}

void GameServer::stop() {
    listener_.stop();
    loops_.finish();
    std::unique_lock lock(runMutex_);
    if (!runEnded_.wait_for(lock, kStopGrace, [this] { return ended_; })) loops_.stop();
}

const GameServer::Route* GameServer::routeOf(const HttpRequest& request) {
    static constexpr Route kRoutes[] = {
        {http::verb::get, "/info/operator", false, &GameServer::answerOperatorCheck},
        {http::verb::get, "/time/", false, &GameServer::answerTime},
        {http::verb::post, "/info/set", true, &GameServer::answerUpload},
        {http::verb::get, "/info/get", true, &GameServer::answerGet},
        {http::verb::get, "/info/history", true, &GameServer::answerHistory},
        {http::verb::get, "/health", true, &GameServer::answerHealth},
        {http::verb::get, "/metrics", false, &GameServer::answerMetrics},
    };
    // HEAD is answered as GET; the connection leaves the body out.
    const http::verb method = request.method() == http::verb::head ? http::verb::get : request.method();
    const std::string_view path = targetPath(request.target());
    for (const Route& route : kRoutes) {
        if (route.method == method && route.path == path) return &route;
    }
    return nullptr;
}

std::size_t GameServer::bodyLimit(const HttpRequestHeader& header) const {
    const bool upload = header.method() == http::verb::post && targetPath(header.target()) == "/info/set";
    return upload ? kMaxBodyBytes : 0;
}

void GameServer::handle(HttpRequest request, Reply reply) {
    // The console's page is served where the operator endpoints exist.
    if (token_ && isConsolePath(targetPath(request.target()))) return reply(consoleAnswer(request));
    const Route* route = routeOf(request);
    if (route == nullptr) return reply(textAnswer(404, "not found"));
    if (!route->usesStore) return reply(answerSafely(*route, request));
    asio::post(storeWorkers_, [this, route, request = std::move(request), reply = std::move(reply)] {
        reply(answerSafely(*route, request));
    });
}

HttpResponse GameServer::answerSafely(const Route& route, const HttpRequest& request) {
    try {
        return (this->*route.answer)(request);
    } catch (const std::exception& error) {
        logFormat("request failed: %s", error.what());
    } catch (...) {
        logLine("request failed");
    }
    return textAnswer(500, "internal error");
}

void GameServer::answered(const RequestRecord& record) {
    metrics_.countRequest(record.path, record.status);
    logLine(formatRequestLine(record));
}

HttpResponse GameServer::answerTime(const HttpRequest&) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return contentAnswer(std::to_string(seconds.count()), kPlainText);
}

HttpResponse GameServer::answerUpload(const HttpRequest& request) {
    const std::int64_t receivedAtMs = nowMs();
    std::variant<BackupUpload, Refusal> parsed = parseBackupUpload(request.body());
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const BackupUpload& upload = std::get<BackupUpload>(parsed);
    const std::string keyDigest = keyDigestOf(upload.key);
    const PutResult result =
        timed([&] { return store_.put(upload.userId, upload.data, keyDigest, receivedAtMs); });
    switch (result.status) {
        case StoreStatus::Ok:
            metrics_.countBackupStored();
            return textAnswer(200, "stored " + std::to_string(result.version));
        case StoreStatus::RateLimited: {
            HttpResponse refused = textAnswer(429, "too many uploads for this userId, try again in a minute");
            refused.set(http::field::retry_after, "60");
            return refused;
        }
        case StoreStatus::WrongKey:
            metrics_.countUploadRefusedForKey();
            return textAnswer(403, "this userId is owned by a key the upload does not carry");
        case StoreStatus::NotFound:
        case StoreStatus::Unavailable:
            break;
    }
    return storeFailureAnswer();
}

std::optional<HttpResponse> GameServer::refuseOperator(const HttpRequest& request) const {
    if (!token_) return textAnswer(404, "not found");
    if (token_->admits(std::string(request[http::field::authorization]))) return std::nullopt;
    HttpResponse refused = textAnswer(401, "operator token required");
    refused.set(http::field::www_authenticate, "Bearer");
    return refused;
}

HttpResponse GameServer::answerOperatorCheck(const HttpRequest& request) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    return textAnswer(200, "operator token accepted");
}

HttpResponse GameServer::answerGet(const HttpRequest& request) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    std::variant<OperatorQuery, Refusal> parsed = parseOperatorQuery(rawQuery(request), true);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    GetResult result = timed([&] { return store_.get(query.userId, query.version); });
    if (result.status == StoreStatus::NotFound) return textAnswer(404, "no such backup");
    if (result.status != StoreStatus::Ok) return storeFailureAnswer();
    HttpResponse found = contentAnswer(std::move(result.data), kPlainText);
    found.set("X-Backup-Version", std::to_string(result.info.version));
    found.set("X-Backup-Received-At", timestampOfMs(result.info.receivedAtMs));
    found.set("X-Content-Type-Options", "nosniff");
    return found;
}

HttpResponse GameServer::answerHistory(const HttpRequest& request) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    std::variant<OperatorQuery, Refusal> parsed = parseOperatorQuery(rawQuery(request), false);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    const HistoryResult result = timed([&] { return store_.history(query.userId); });
    if (result.status == StoreStatus::NotFound) return textAnswer(404, "no backups for this userId");
    if (result.status != StoreStatus::Ok) return storeFailureAnswer();
    std::string json = "[";
    for (const VersionInfo& version : result.versions) {
        if (json.size() > 1) json += ',';
        json += "{\"version\":" + std::to_string(version.version) +
                ",\"receivedAtMs\":" + std::to_string(version.receivedAtMs) + ",\"receivedAt\":\"" +
                timestampOfMs(version.receivedAtMs) + "\",\"size\":" + std::to_string(version.size) + "}";
    }
    json += "]";
    return contentAnswer(std::move(json), "application/json");
}

HttpResponse GameServer::answerHealth(const HttpRequest&) {
    if (store_.healthy()) return textAnswer(200, "ok");
    return textAnswer(503, "storage unreachable");
}

HttpResponse GameServer::answerMetrics(const HttpRequest&) {
    return contentAnswer(metrics_.render() + store_.metrics(), "text/plain; version=0.0.4; charset=utf-8");
}

}  // namespace gameserver
