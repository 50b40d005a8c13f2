#include "server/GameServer.h"

#include <chrono>
#include <variant>

#include "server/BackupRequests.h"
#include "server/ListeningSocket.h"
#include "server/RequestLog.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kText = "text/plain; charset=utf-8";

// When the request this worker thread is serving reached routing; empty for requests refused
// before that (a malformed request line, say), which are logged with a duration of 0.
thread_local std::optional<Clock::time_point> requestStart;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", kText);
}
void refuse(httplib::Response& res, const Refusal& refusal) {
    answer(res, refusal.status, refusal.reason);
}
void answerStoreFailure(httplib::Response& res) {
    answer(res, 503, "storage unavailable, try again later");
}
// The query string as sent (cpp-httplib's own parse is lenient about bad percent-encoding).
std::string rawQuery(const httplib::Request& req) {
    const std::size_t question = req.target.find('?');
    return question == std::string::npos ? std::string() : req.target.substr(question + 1);
}
std::size_t declaredLength(const httplib::Request& req) {
    const std::string value = req.get_header_value("Content-Length");
    std::size_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || length > kMaxBodyBytes * 10) return length;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return length;
}
}  // namespace
GameServer::GameServer(BackupStore& store, std::optional<OperatorToken> token, int threads)
    : store_(store), token_(std::move(token)) {
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_.set_payload_max_length(kMaxBodyBytes);
    // The head and the body of an answer go out as separate writes; without this, Nagle's algorithm
    // holds the second until the client's delayed acknowledgement (tens of milliseconds).
    http_.set_tcp_nodelay(true);
    http_.set_keep_alive_max_count(1000);
    // Short: an idle keep-alive connection holds a worker thread, and stopping waits for it.
    http_.set_keep_alive_timeout(2);
    http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Refusals the library makes itself (unknown path, declared body over the limit, malformed
    // request) get a one-line reason like the server's own.
    http_.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const char* reason = res.status == 404   ? "not found"
                                 : res.status == 413 ? "body over the limit"
                                 : res.status == 414 ? "request target too long"
                                                     : "bad request";
            res.set_content(std::string(reason) + "\n", kText);
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_.set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { logRequest(req, res); });
    http_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                logFormat("request failed: %s", error.what());
            } catch (...) {
                logLine("request failed");
            }
            answer(res, 500, "internal error");
        });
    http_.Get("/time/", [this](const httplib::Request&, httplib::Response& res) { handleTime(res); });
    http_.Post("/info/set", [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) { handleUpload(req, res, reader); });
    http_.Get("/info/get",
              [this](const httplib::Request& req, httplib::Response& res) { handleGet(req, res); });
    http_.Get("/info/history",
              [this](const httplib::Request& req, httplib::Response& res) { handleHistory(req, res); });
    http_.Get("/health", [this](const httplib::Request&, httplib::Response& res) { handleHealth(res); });
    http_.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics_.render() + store_.metrics(), "text/plain; version=0.0.4; charset=utf-8");
    });
}

int GameServer::bind(const std::string& host, int port) {
    return bindListeningSocket(http_, host, port);
}

bool GameServer::run() {
    return http_.listen_after_bind();
}

void GameServer::stop() {
    http_.stop();
}

void GameServer::handleTime(httplib::Response& res) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    res.set_content(std::to_string(seconds.count()), kText);
}

void GameServer::handleUpload(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (body.size() + length > kMaxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge) return refuse(res, {413, "body over the limit"});
    // The library has already set the status (such as 413 for a declared length over the limit).
    if (!read) {
        if (res.status == -1) res.status = 400;
        return;
    }
    const std::int64_t receivedAtMs = nowMs();
    std::variant<BackupUpload, Refusal> parsed = parseBackupUpload(body);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refuse(res, *refusal);
    const BackupUpload& upload = std::get<BackupUpload>(parsed);
    const PutResult result = timed([&] { return store_.put(upload.userId, upload.data, receivedAtMs); });
    switch (result.status) {
        case StoreStatus::Ok:
            metrics_.countBackupStored();
            return answer(res, 200, "stored " + std::to_string(result.version));
        case StoreStatus::RateLimited:
            res.set_header("Retry-After", "60");
            return answer(res, 429, "too many uploads for this userId, try again in a minute");
        case StoreStatus::NotFound:
        case StoreStatus::Unavailable:
            return answerStoreFailure(res);
    }
}
bool GameServer::admitOperator(const httplib::Request& req, httplib::Response& res) {
    if (!token_) {
        answer(res, 404, "not found");
        return false;
    }
    if (!token_->admits(req.get_header_value("Authorization"))) {
        res.set_header("WWW-Authenticate", "Bearer");
        answer(res, 401, "operator token required");
        return false;
    }
    return true;
}

void GameServer::handleGet(const httplib::Request& req, httplib::Response& res) {
    if (!admitOperator(req, res)) return;
    std::variant<OperatorQuery, Refusal> parsed = parseOperatorQuery(rawQuery(req), true);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refuse(res, *refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    GetResult result = timed([&] { return store_.get(query.userId, query.version); });
    if (result.status == StoreStatus::NotFound) return answer(res, 404, "no such backup");
    if (result.status != StoreStatus::Ok) return answerStoreFailure(res);
    res.set_header("X-Backup-Version", std::to_string(result.info.version));
    res.set_header("X-Backup-Received-At", utcTimestamp(std::chrono::system_clock::time_point(
                                               std::chrono::milliseconds(result.info.receivedAtMs))));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(result.data), kText);
}

void GameServer::handleHistory(const httplib::Request& req, httplib::Response& res) {
    if (!admitOperator(req, res)) return;
    std::variant<OperatorQuery, Refusal> parsed = parseOperatorQuery(rawQuery(req), false);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refuse(res, *refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    const HistoryResult result = timed([&] { return store_.history(query.userId); });
    if (result.status == StoreStatus::NotFound) return answer(res, 404, "no backups for this userId");
    if (result.status != StoreStatus::Ok) return answerStoreFailure(res);
    std::string json = "[";
    for (const VersionInfo& version : result.versions) {
        if (json.size() > 1) json += ',';
        json += "{\"version\":" + std::to_string(version.version) +
                ",\"receivedAtMs\":" + std::to_string(version.receivedAtMs) + ",\"receivedAt\":\"" +
                utcTimestamp(
                    std::chrono::system_clock::time_point(std::chrono::milliseconds(version.receivedAtMs))) +
                "\",\"size\":" + std::to_string(version.size) + "}";
    }
    json += "]";
    res.set_content(json, "application/json");
}

void GameServer::handleHealth(httplib::Response& res) {
    if (store_.healthy()) return answer(res, 200, "ok");
    answer(res, 503, "storage unreachable");
}
void GameServer::logRequest(const httplib::Request& req, const httplib::Response& res) {
    RequestRecord record;
    record.when = std::chrono::system_clock::now();
    record.method = req.method;
    record.path = req.path;
    record.status = res.status;
    record.bytesIn = declaredLength(req);
    record.bytesOut = res.body.size();
    if (requestStart) {
        record.durationMs = std::chrono::duration<double, std::milli>(Clock::now() - *requestStart).count();
        requestStart.reset();
    }
    metrics_.countRequest(req.path, res.status);
    logLine(formatRequestLine(record));
}
}  // namespace gameserver
