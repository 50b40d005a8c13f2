// The game server's requests: the clock ("/time/"), the backup upload ("/info/set"), and the restore
// codes that carry a backup to another computer ("/restore/code" asks for one, "/restore/<code>"
// fetches the backup it points at). Each completion reaches its handler on the main thread, and
// never after the link is destroyed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/services/HttpRequestHandle.h"
#include "profile/BackupStatus.h"

namespace eng {
class HttpResponse;
}

class ServerLink {
public:
    using Completion = std::function<void(const eng::HttpResponse& response)>;

    static constexpr const char* kTimePath = "/time/";
    static constexpr const char* kBackupPath = "/info/set";
    static constexpr const char* kRestoreCodePath = "/restore/code";
    // Followed by the code.
    static constexpr const char* kRestorePath = "/restore/";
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
    // `body` is restoreCodeBody's form text.
    void requestRestoreCode(std::string body, Completion done);
    // `code` is a normalised restore code (RestoreCode::Normalise).
    void fetchRestore(const std::string& code, Completion done);

    // The server clock of a time answer: status 200 and a body of decimal digits (surrounding white
    // space allowed) worth 1 to 2^32 - 1; anything else (a portal page, "-1", an over-long number)
    // is no clock at all.
    static std::optional<unsigned int> parseServerTime(const eng::HttpResponse& response);
    // "userId=<id>&userData1=<progress text>&userData2=<goods text>[&userKey=<key>]", each
    // percent-encoded: the two stored documents as saved. No userData2 field when there is no goods
    // text, no userKey field when the key is empty.
    static std::string backupBody(const std::string& deviceId, const std::string& progressText,
                                  const std::string& goodsText, const std::string& key);
    // "userId=<id>[&userKey=<key>]", percent-encoded.
    static std::string restoreCodeBody(const std::string& deviceId, const std::string& key);
    // How an upload ended: status 200 is Ok; no answer at all NoServer; 403 (the id belongs to another
    // key) Refused; 429 and 503 Busy; anything else Failed.
    static BackupOutcome backupOutcome(const eng::HttpResponse& response);
    // The code of a status-200 answer to requestRestoreCode, normalised; none for anything else.
    static std::optional<std::string> parseRestoreCode(const eng::HttpResponse& response);
    // The documents of a fetched backup: the form "userData1=<progress>[&userData2=<goods>]", each
    // percent-decoded. None without a userData1 field or with a repeated field; goods empty when
    // the backup holds none (a game older than the goods upload made it).
    struct RestoreDocuments {
        std::string progress;
        std::string goods;
    };
    static std::optional<RestoreDocuments> parseRestoreAnswer(const std::string& body);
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
