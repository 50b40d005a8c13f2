/*
 * Takes each parsed request from its connection to an answer: handle() picks a route, runs its
 * method on the calling event loop or on the store pool, and passes the result to the reply
 * callback. The methods share one shape: check the operator token where one is needed, parse the
 * input into a value or a Refusal, make one timed store call, and turn its status into an HTTP
 * status. Since loops and pool threads run them at the same time, the store, the metrics and the
 * failed-lookup limiter are shared between threads. bind() comes before run(), which blocks until
 * the loops end, and stop() is called from another thread.
 */
#include "server/GameServer.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <exception>
#include <thread>
#include <variant>

#include "server/BackupRequests.h"
#include "server/FormDecoding.h"
#include "server/FormEncoding.h"
#include "server/OperatorConsole.h"
#include "server/RestoreCode.h"
#include "server/ServerLog.h"

namespace gameserver {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// Used both to match the route and to cut the code out of the path, so the two cannot drift apart.
constexpr std::string_view kRestorePrefix = "/restore/";
// Draws of a code before giving up: a digest already on record is a one-in-billions event.
constexpr int kCodeDraws = 3;

// The wall clock, which times uploads and restore codes.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The version 11 (HTTP/1.1) given here is provisional: the connection sets the client's own
// version and the payload headers before it writes the answer.
HttpResponse contentAnswer(std::string body, const char* contentType) {
    HttpResponse response(http::status::ok, 11);
    response.set(http::field::content_type, contentType);
    response.body() = std::move(body);
    return response;
}
HttpResponse refusalAnswer(const Refusal& refusal) {
    return textAnswer(refusal.status, refusal.reason);
}
// Gives the client no cause. A 503 marks the failure as temporary, so the same request may be sent
// again.
HttpResponse storeFailureAnswer() {
    return textAnswer(503, "storage unavailable, try again later");
}
// Gives what follows the first '?', still percent-encoded: "/info/get?a=1" yields "a=1", and a
// target without '?' yields an empty view. The view points into the request, so it must not
// outlive it.
std::string_view rawQuery(const HttpRequest& request) {
    const std::string_view target = request.target();
    const std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}
std::string timestampOfMs(std::int64_t ms) {
    return utcTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

// hardware_concurrency() may return 0 when the count is unknown, and the server needs at least one
// loop.
unsigned coreCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// One row of the table in routeOf(). Besides what to match, it tells handle() which thread the
// answer may be made on, so a wrong usesStore flag would let a store call block an event loop and
// all the connections on it.
struct GameServer::Route {
    http::verb method;
    std::string_view path;
    // Whether the path is a prefix, the rest of the target being the route's (a restore code).
    bool prefix;
    // Whether answering may wait for the store, and so runs on the store pool.
    bool usesStore;
    // Whether HEAD is answered as GET; not where GET uses something up.
    bool answersHead;
    HttpResponse (GameServer::*answer)(const HttpRequest&, const Client&);
};

// The listener gets limits_, the member, rather than the parameter, so a reference kept to it
// stays valid as long as the server. storeThreads must be positive: the cast would turn a negative
// number into an enormous thread count.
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

// Blocks its caller while the loops run, then records the end for a stop() that may be waiting in
// another thread.
bool GameServer::run() {
    listener_.start();
    loops_.run();
    {
        // The flag is set under the mutex so that stop() cannot test it, find it false and then
        // miss the notification before it starts to wait.
        std::lock_guard lock(runMutex_);
        ended_ = true;
    }
    runEnded_.notify_all();
    return true;
}

// Accepting ends first, so that no new connection adds work while the loops run out of it. If the
// loops have not ended within kStopGrace they are stopped outright. The predicate also covers a
// run() that ended before the wait began.
void GameServer::stop() {
    listener_.stop();
    loops_.finish();
    std::unique_lock lock(runMutex_);
    if (!runEnded_.wait_for(lock, kStopGrace, [this] { return ended_; })) loops_.stop();
}

// Finds the first row that fits method and path, or null, which handle() answers with 404. The
// rows are static, so the pointer stays valid after the call. POST and GET of "/restore/code" do
// not clash: the first asks for a code, the second falls under the prefix and looks up "code" as
// one.
const GameServer::Route* GameServer::routeOf(const HttpRequest& request) {
    static constexpr Route kRoutes[] = {
        {http::verb::get, "/info/operator", false, false, true, &GameServer::answerOperatorCheck},
        {http::verb::get, "/time/", false, false, true, &GameServer::answerTime},
        {http::verb::post, "/info/set", false, true, true, &GameServer::answerUpload},
        {http::verb::get, "/info/get", false, true, true, &GameServer::answerGet},
        {http::verb::get, "/info/history", false, true, true, &GameServer::answerHistory},
        {http::verb::post, "/info/restore-code", false, true, true, &GameServer::answerCodeForOperator},
        {http::verb::post, "/restore/code", false, true, true, &GameServer::answerCodeForPlayer},
        {http::verb::get, kRestorePrefix, true, true, false, &GameServer::answerRestore},
        {http::verb::get, "/health", false, true, true, &GameServer::answerHealth},
        {http::verb::get, "/metrics", false, false, true, &GameServer::answerMetrics},
    };
    // HEAD is answered as GET where the route allows; the connection leaves the body out.
    const bool head = request.method() == http::verb::head;
    const http::verb method = head ? http::verb::get : request.method();
    const std::string_view path = targetPath(request.target());
    for (const Route& route : kRoutes) {
        const bool matches = route.prefix ? path.starts_with(route.path) : path == route.path;
        // A HEAD for a restore code matches nothing and gets 404, so a link preview or a probe
        // cannot use the code up.
        if (route.method == method && matches && (!head || route.answersHead)) return &route;
    }
    return nullptr;
}

// Asked once the header is in and before any body is read. A new POST route needs its path here as
// well as in the route table, since paths not named here get a limit of 0.
std::size_t GameServer::bodyLimit(const HttpRequestHeader& header) const {
    if (header.method() != http::verb::post) return 0;
    const std::string_view path = targetPath(header.target());
    if (path == "/info/set") return kMaxBodyBytes;
    if (path == "/restore/code" || path == "/info/restore-code") return kMaxSmallFormBytes;
    return 0;
}

// Calls reply once on each path, either before returning or later from a pool thread.
void GameServer::handle(HttpRequest request, const Client& client, Reply reply) {
    // The console's page is served where the operator endpoints exist.
    if (token_ && isConsolePath(targetPath(request.target()))) return reply(consoleAnswer(request));
    const Route* route = routeOf(request);
    if (route == nullptr) return reply(textAnswer(404, "not found"));
    if (!route->usesStore) return reply(answerSafely(*route, request, client));
    // The work outlives this call, so it owns the request, the reply and a copy of the address.
    // Only the route is held by pointer, which its static table allows.
    asio::post(storeWorkers_, [this, route, client, request = std::move(request), reply = std::move(reply)] {
        reply(answerSafely(*route, request, client));
    });
}

// Turns an exception into a 500, so that the connection still gets its reply. The details go to
// the log and not to the client.
HttpResponse GameServer::answerSafely(const Route& route, const HttpRequest& request, const Client& client) {
    try {
        return (this->*route.answer)(request, client);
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

HttpResponse GameServer::answerTime(const HttpRequest&, const Client&) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return contentAnswer(std::to_string(seconds.count()), kPlainText);
}

HttpResponse GameServer::answerUpload(const HttpRequest& request, const Client&) {
    // Read before parsing and storing, so the recorded time does not include the wait for the
    // commit.
    const std::int64_t receivedAtMs = nowMs();
    std::variant<BackupUpload, Refusal> parsed = parseBackupUpload(request.body());
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const BackupUpload& upload = std::get<BackupUpload>(parsed);
    // The store is given a digest of the key, never the key itself, and compares digests to decide
    // who owns the userId.
    const std::string keyDigest = keyDigestOf(upload.key);
    const PutResult result =
        timed([&] { return store_.put(upload.userId, upload.data, upload.goods, keyDigest, receivedAtMs); });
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
        // Statuses with no meaning for an upload are listed instead of using a default, so that a
        // compiler can warn when a new status is left unhandled.
        case StoreStatus::NotFound:
        case StoreStatus::CodeTaken:
        case StoreStatus::Unavailable:
            break;
    }
    return storeFailureAnswer();
}

// Without a configured token the answer is the same 404 as for an unknown path. A request without
// an Authorization header is checked as an empty string.
std::optional<HttpResponse> GameServer::refuseOperator(const HttpRequest& request) const {
    if (!token_) return textAnswer(404, "not found");
    if (token_->admits(std::string(request[http::field::authorization]))) return std::nullopt;
    HttpResponse refused = textAnswer(401, "operator token required");
    refused.set(http::field::www_authenticate, "Bearer");
    return refused;
}

HttpResponse GameServer::answerOperatorCheck(const HttpRequest& request, const Client&) {
    // Moved out of the optional, since returning *refused as it is would copy the whole response.
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    return textAnswer(200, "operator token accepted");
}

HttpResponse GameServer::answerGet(const HttpRequest& request, const Client&) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    std::variant<OperatorQuery, Refusal> parsed =
        parseOperatorQuery(rawQuery(request), OperatorRequest::Read);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    GetResult result = timed([&] { return store_.get(query.userId, query.version); });
    if (result.status == StoreStatus::NotFound) return textAnswer(404, "no such backup");
    if (result.status != StoreStatus::Ok) return storeFailureAnswer();
    // Must be worked out before the answer is built, because that may move result.goods away while
    // the X-Backup-Has-Goods header still needs to know.
    const bool hasGoods = !result.goods.empty();
    if (query.goods && !hasGoods) return textAnswer(404, "this backup has no goods");
    HttpResponse found = contentAnswer(std::move(query.goods ? result.goods : result.data), kPlainText);
    found.set("X-Backup-Version", std::to_string(result.info.version));
    found.set("X-Backup-Received-At", timestampOfMs(result.info.receivedAtMs));
    found.set("X-Backup-Has-Goods", hasGoods ? "yes" : "no");
    // The text was supplied by a client, so a browser must not guess another type, such as HTML,
    // and render it.
    found.set("X-Content-Type-Options", "nosniff");
    return found;
}

// Builds the JSON by hand. Only numbers, timestamps and fixed words go into it, so nothing is
// escaped; a field with free text would need escaping.
HttpResponse GameServer::answerHistory(const HttpRequest& request, const Client&) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    std::variant<OperatorQuery, Refusal> parsed =
        parseOperatorQuery(rawQuery(request), OperatorRequest::History);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);

    const HistoryResult result = timed([&] { return store_.history(query.userId); });
    if (result.status == StoreStatus::NotFound) return textAnswer(404, "no backups for this userId");
    if (result.status != StoreStatus::Ok) return storeFailureAnswer();
    std::string json = "[";
    for (const VersionInfo& version : result.versions) {
        // Anything beyond the opening "[" means an earlier entry was written, so a comma is due.
        if (json.size() > 1) json += ',';
        json += "{\"version\":" + std::to_string(version.version) +
                ",\"receivedAtMs\":" + std::to_string(version.receivedAtMs) + ",\"receivedAt\":\"" +
                timestampOfMs(version.receivedAtMs) + "\",\"size\":" + std::to_string(version.size) +
                ",\"restores\":[";
        bool first = true;
        // Restores come as one list for the whole userId, so each version picks out its own. A
        // version with none gets "restores":[], and a servedAtMs of 0, meaning not served yet,
        // becomes null.
        for (const RestoreRecord& restore : result.restores) {
            if (restore.version != version.version) continue;
            if (!first) json += ',';
            first = false;
            json += "{\"issuedAt\":\"" + timestampOfMs(restore.issuedAtMs) + "\",\"expiresAt\":\"" +
                    timestampOfMs(restore.expiresAtMs) + "\",\"servedAt\":" +
                    (restore.servedAtMs != 0 ? "\"" + timestampOfMs(restore.servedAtMs) + "\"" : "null") +
                    ",\"by\":\"" + (restore.byOperator ? "operator" : "player") + "\"}";
        }
        json += "]}";
    }
    json += "]";
    return contentAnswer(std::move(json), "application/json");
}

// Shared by the player and operator routes, which fill in whose backup is meant and on what
// authority. The issue time is read once, so later draws and the announced expiry are based on the
// same moment.
HttpResponse GameServer::issueCode(CodeIssue issue) {
    issue.issuedAtMs = nowMs();
    for (int draw = 0; draw < kCodeDraws; ++draw) {
        const std::optional<std::string> code = newRestoreCode();
        if (!code) {
            logLine("cannot draw a restore code: the system's random source failed");
            return textAnswer(500, "internal error");
        }
        issue.codeDigest = restoreCodeDigest(*code);
        // The store sees only the digest, while the code itself leaves in this answer alone; a
        // client that loses it has to ask for another.
        const IssueResult result = timed([&] { return store_.issueRestoreCode(issue); });
        switch (result.status) {
            case StoreStatus::Ok: {
                metrics_.countRestoreCodeIssued(issue.byOperator);
                HttpResponse issued = contentAnswer(*code, kPlainText);
                issued.set("X-Backup-Version", std::to_string(result.version));
                issued.set("X-Code-Expires-At", timestampOfMs(issue.issuedAtMs + kRestoreCodeValidMs));
                issued.set(http::field::cache_control, "no-store");
                return issued;
            }
            case StoreStatus::CodeTaken:
                // Goes on with the next draw of the for loop. When the last draw is taken too, the
                // loop ends and the client gets a 503.
                continue;
            case StoreStatus::NotFound:
                return textAnswer(404, issue.byOperator ? "no such backup" : "no backups for this userId");
            case StoreStatus::WrongKey:
                return textAnswer(403, "this userId is owned by a key the request does not carry");
            case StoreStatus::RateLimited: {
                HttpResponse refused =
                    textAnswer(429, "too many restore codes for this userId, try again later");
                // Rounded up, so that the client does not come back too early: 1500 ms gives 2
                // seconds, 60000 gives 60. The minimum of 1 keeps a wait of 0 ms from inviting an
                // immediate retry.
                const std::int64_t seconds = std::max<std::int64_t>(1, (result.retryAfterMs + 999) / 1000);
                refused.set(http::field::retry_after, std::to_string(seconds));
                return refused;
            }
            case StoreStatus::Unavailable:
                return storeFailureAnswer();
        }
    }
    return storeFailureAnswer();
}

HttpResponse GameServer::answerCodeForPlayer(const HttpRequest& request, const Client&) {
    std::variant<CodeRequest, Refusal> parsed = parseCodeRequest(request.body());
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const CodeRequest& asked = std::get<CodeRequest>(parsed);
    // The version and byOperator are left at CodeIssue's defaults, as a player cannot choose them;
    // the key digest is what entitles the player to a code.
    CodeIssue issue;
    issue.userId = asked.userId;
    issue.keyDigest = keyDigestOf(asked.key);
    return issueCode(std::move(issue));
}

HttpResponse GameServer::answerCodeForOperator(const HttpRequest& request, const Client&) {
    if (std::optional<HttpResponse> refused = refuseOperator(request)) return std::move(*refused);
    std::variant<OperatorQuery, Refusal> parsed =
        parseOperatorQuery(request.body(), OperatorRequest::RestoreCode);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) return refusalAnswer(*refusal);
    const OperatorQuery& query = std::get<OperatorQuery>(parsed);
    CodeIssue issue;
    issue.userId = query.userId;
    issue.version = query.version;
    // Stands in for the key digest, which an operator does not supply: the token was checked
    // above.
    issue.byOperator = true;
    return issueCode(std::move(issue));
}

HttpResponse GameServer::answerRestore(const HttpRequest& request, const Client& client) {
    const std::int64_t now = nowMs();
    // Admission comes before decoding, so malformed codes count against the address too. The same
    // clock reading goes to admit(), forgive() and the redemption.
    if (!failedLookups_.admit(client, now)) {
        metrics_.countRestoreRefused(true);
        HttpResponse refused =
            textAnswer(429, "too many failed lookups from this address, try again in a minute");
        refused.set(http::field::retry_after, "60");
        return refused;
    }
    // The lookup counts as failed unless it is forgiven below.
    const auto noSuchCode = [&] {
        metrics_.countRestoreRefused(false);
        return textAnswer(404, "no such restore code");
    };
    std::string typed;
    // The route has matched the prefix, so the cut is within the path: "/restore/AB%2DCD" leaves
    // "AB%2DCD", decoded to "AB-CD".
    if (!percentDecode(targetPath(request.target()).substr(kRestorePrefix.size()), typed))
        return noSuchCode();
    const std::optional<std::string> code = normalizeRestoreCode(typed);
    if (!code) return noSuchCode();
    const GetResult result = timed([&] { return store_.redeemRestoreCode(restoreCodeDigest(*code), now); });
    if (result.status == StoreStatus::NotFound) return noSuchCode();
    // Comes before the check for other failures, so that a store outage is not charged to the
    // client as a wrong guess.
    failedLookups_.forgive(client, now);
    if (result.status != StoreStatus::Ok) return storeFailureAnswer();
    metrics_.countRestoreServed();
    // Encoded so that the data cannot break up the form: "a+b=" is sent as "userData1=a%2Bb%3D".
    // userData2 is left out when the backup has no goods.
    std::string body = "userData1=" + formEncode(result.data);
    if (!result.goods.empty()) body += "&userData2=" + formEncode(result.goods);
    HttpResponse served = contentAnswer(std::move(body), "application/x-www-form-urlencoded");
    served.set("X-Backup-Version", std::to_string(result.info.version));
    served.set("X-Backup-Received-At", timestampOfMs(result.info.receivedAtMs));
    served.set(http::field::cache_control, "no-store");
    return served;
}

// Runs on the store pool, so the answer also waits when all of the pool's threads are busy.
HttpResponse GameServer::answerHealth(const HttpRequest&, const Client&) {
    if (store_.healthy()) return textAnswer(200, "ok");
    return textAnswer(503, "storage unreachable");
}

HttpResponse GameServer::answerMetrics(const HttpRequest&, const Client&) {
    // This route runs on an event loop, so neither call may wait for the store. The two texts are
    // simply joined, so the first has to end with a line break.
    return contentAnswer(metrics_.render() + store_.metrics(), "text/plain; version=0.0.4; charset=utf-8");
}

}  // namespace gameserver
