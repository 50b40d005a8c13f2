// The game server's two requests: the clock ("/time/") and the backup upload ("/info/set"). Each
// completion reaches its handler on the main thread, and never after the link is destroyed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/services/HttpRequestHandle.h"

namespace eng {
class HttpResponse;
}

class ServerLink {
public:
    using Completion = std::function<void(const eng::HttpResponse& response)>;

    static constexpr const char* kTimePath = "/time/";
    static constexpr const char* kBackupPath = "/info/set";
    static constexpr const char* kFormHeader = "Content-Type: application/x-www-form-urlencoded";
    // The stored setting that keeps the upload key, encrypted like the saved documents.
    static constexpr const char* kUploadKeySetting = "upKey";

    // The server's base URL (scheme, host, optional port) for links made from now on; defaults to the
    // build setting.
    static void setBaseUrl(std::string url);
    static const std::string& getBaseUrl();

    ServerLink();
    // Requests still on their way are cancelled: their completions never run.
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    void requestTime(Completion done);
    // `body` is the form text of the upload.
    void sendBackup(std::string body, Completion done);

    // The server clock of a time answer: status 200 and a body of decimal digits (surrounding white
    // space allowed) worth 1 to 2^32 - 1; anything else (a portal page, "-1", an over-long number)
    // is no clock at all.
    static std::optional<unsigned int> parseServerTime(const eng::HttpResponse& response);
    // "userId=<id>&userData1=<saved text>[&userKey=<key>]", each percent-encoded; no userKey field
    // when the key is empty.
    static std::string backupBody(const std::string& deviceId, const std::string& savedText,
                                  const std::string& key);
    // The secret that makes the server take this game's uploads for its id only: 32 bytes from the
    // system's CSPRNG as 64 hex digits, made on first use and kept under kUploadKeySetting. Empty
    // when it can be neither read nor made and kept: the upload then goes without one rather than
    // tie the id to a key the game would lose.
    static std::string uploadKey();

private:
    void send(bool post, const std::string& path, std::string body, Completion done);

    std::string baseUrl_;
    // Requests in flight by number; each completion takes its own out.
    std::map<int, eng::HttpRequestHandle> pending_;
    int nextRequest_ = 0;
};
