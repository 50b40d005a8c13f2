/*
 * Answers console requests from the table that consoleFiles returns. consoleAnswer settles the
 * method first, then the bare root, then looks the rest of the path up by name, and each of its
 * answers leaves through withPageHeaders. It expects a path that isConsolePath has accepted, since
 * it cuts the root off without checking.
 */
#include "server/OperatorConsole.h"

#include <string>

#include "server/ConsoleFiles.h"

namespace gameserver {

namespace {

namespace http = boost::beast::http;

constexpr std::string_view kRoot = "/operator";
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' data:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// With nosniff set, browsers refuse scripts and styles sent under another type, so a new kind of
// file needs its own line here.
std::string_view contentTypeOf(std::string_view name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

const EmbeddedFile* fileNamed(std::string_view name) {
    for (const EmbeddedFile& file : consoleFiles()) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

HttpResponse withPageHeaders(HttpResponse response) {
    response.set("Content-Security-Policy", kContentSecurityPolicy);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    // A server upgrade brings a new page: the browser asks again rather than running an old script.
    response.set(http::field::cache_control, "no-cache");
    return response;
}

}  // namespace

bool isConsolePath(std::string_view path) {
    // A path that starts with the root but differs from it is longer, so the index is in range.
    // The slash keeps out paths such as /operatorx.
    return path == kRoot || (path.starts_with(kRoot) && path[kRoot.size()] == '/');
}

HttpResponse consoleAnswer(const HttpRequest& request) {
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        HttpResponse refused = textAnswer(405, "method not allowed");
        refused.set(http::field::allow, "GET, HEAD");
        return withPageHeaders(std::move(refused));
    }
    const std::string_view path = targetPath(request.target());
    if (path == kRoot) {
        // A browser resolves relative links from the last slash, so the page has to be loaded with
        // the slash at its end.
        HttpResponse moved = textAnswer(301, "moved to /operator/");
        moved.set(http::field::location, "/operator/");
        return withPageHeaders(std::move(moved));
    }
    // /operator/a.js gives a.js, and /operator/ gives an empty name, which stands for the page. A
    // path shorter than ten characters would make substr throw.
    std::string_view name = path.substr(kRoot.size() + 1);
    if (name.empty()) name = "index.html";
    const EmbeddedFile* file = fileNamed(name);
    if (file == nullptr) return withPageHeaders(textAnswer(404, "not found"));
    HttpResponse found(http::status::ok, 11);
    found.set(http::field::content_type, contentTypeOf(file->name));
    found.body() = std::string(file->bytes);
    return withPageHeaders(std::move(found));
}

}  // namespace gameserver
