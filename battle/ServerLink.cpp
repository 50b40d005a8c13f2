/*
 * Sends the server's clock and backup requests over HTTP and turns their raw material into values
 * and form text. Both requests go through send(), which files the handle of each under a number in
 * pending_. An answer removes its own entry before its completion runs, and the destructor cancels
 * whatever is left.
 */
#include "battle/ServerLink.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "config/BuildSettings.h"
#include "engine/services/HttpClient.h"
#include "profile/KvEncrypt.h"

namespace {
std::string& baseUrlSetting() {
    // Set up on first use, so code running during static initialisation can already call it.
    static std::string url = config::kServerUrl;
    return url;
}
}  // namespace

void ServerLink::setBaseUrl(std::string url) {
    baseUrlSetting() = std::move(url);
}

const std::string& ServerLink::getBaseUrl() {
    return baseUrlSetting();
}

ServerLink::ServerLink() : baseUrl_(getBaseUrl()) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/')
        baseUrl_.pop_back();
}

ServerLink::~ServerLink() {
    // The response callbacks capture this, so none may run once the link is gone.
    for (auto& [id, handle] : pending_)
        handle.cancel();
}

void ServerLink::requestTime(Completion done) {
    send(false, kTimePath, {}, std::move(done));
}

void ServerLink::sendBackup(std::string body, Completion done) {
    send(true, kBackupPath, std::move(body), std::move(done));
}

void ServerLink::send(bool post, const std::string& path, std::string body, Completion done) {
    eng::HttpRequest request;
    request.setRequestType(post ? eng::HttpRequest::Type::POST : eng::HttpRequest::Type::GET);
    request.setUrl(baseUrl_ + path);
    request.setHeaders({kFormHeader});
    if (post) request.setRequestData(std::move(body));
    // Taken before sending, because the callback needs its key while the handle exists only after
    // send() returns.
    const int id = nextRequest_++;
    request.setResponseCallback([this, id, done = std::move(done)](const eng::HttpResponse& response) {
        pending_.erase(id);
        done(response);
    });
    pending_.emplace(id, eng::HttpClient::getInstance()->send(std::move(request)));
}

std::optional<unsigned int> ServerLink::parseServerTime(const eng::HttpResponse& response) {
    if (!response.isSucceed() || response.getResponseCode() != 200) return std::nullopt;
    const std::string& body = response.getResponseData();
    std::size_t begin = 0;
    std::size_t end = body.size();
    // The cast matters: isspace is undefined for negative char values, which bytes above 127 can
    // be.
    while (begin < end && std::isspace(static_cast<unsigned char>(body[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(body[end - 1])))
        --end;
    if (begin == end) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = body[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value cannot wrap however long the body is:
        // 4294967295 passes, 4294967296 is refused.
        if (value > std::numeric_limits<unsigned int>::max()) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<unsigned int>(value);
}

std::string ServerLink::backupBody(const std::string& deviceId, const std::string& savedText) {
    // Unencoded, an "&" or "=" in the saved text would break the form into wrong fields.
    return "userId=" + KvEncrypt::URLEncode(deviceId) + "&userData1=" + KvEncrypt::URLEncode(savedText);
}
