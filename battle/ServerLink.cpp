/*
 * Sends the game's HTTP requests and translates between their texts and the program's own values.
 * The public request methods all go through send, which keeps a handle for each request until its
 * answer arrives and then passes the raw response to the caller's completion. The static builders
 * and parsers touch no request state: callers use them to make a body beforehand and to read the
 * response afterwards. uploadKey supplies the key that the bodies carry, creating and storing it
 * on first use.
 */
#include "battle/ServerLink.h"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <limits>

#include "battle/RestoreCode.h"
#include "config/BuildSettings.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "profile/KvEncrypt.h"

namespace {
std::string& baseUrlSetting() {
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

// The address is copied here, so a later setBaseUrl affects only links built after it. Trailing
// slashes are removed because send joins address and path without looking at either.
ServerLink::ServerLink() : baseUrl_(getBaseUrl()) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/')
        baseUrl_.pop_back();
}

// The response callbacks capture this link, so requests still pending are cancelled before it
// goes.
ServerLink::~ServerLink() {
    for (auto& [id, handle] : pending_)
        handle.cancel();
}

void ServerLink::requestTime(Completion done) {
    send(false, kTimePath, {}, std::move(done));
}

void ServerLink::sendBackup(std::string body, Completion done) {
    send(true, kBackupPath, std::move(body), std::move(done));
}

void ServerLink::requestRestoreCode(std::string body, Completion done) {
    send(true, kRestoreCodePath, std::move(body), std::move(done));
}

void ServerLink::fetchRestore(const std::string& code, Completion done) {
    // The code joins the path unencoded, so it should be a normalised one: the letters and digits
    // of that alphabet need no escaping.
    send(false, kRestorePath + code, {}, std::move(done));
}

void ServerLink::send(bool post, const std::string& path, std::string body, Completion done) {
    eng::HttpRequest request;
    request.setRequestType(post ? eng::HttpRequest::Type::POST : eng::HttpRequest::Type::GET);
    request.setUrl(baseUrl_ + path);
    request.setHeaders({kFormHeader});
    if (post) request.setRequestData(std::move(body));
    const int id = nextRequest_++;
    // The id lets the callback find its own handle in pending_. The entry is removed before `done`
    // runs, so the completion sees this request as finished and may start another.
    request.setResponseCallback([this, id, done = std::move(done)](const eng::HttpResponse& response) {
        pending_.erase(id);
        done(response);
    });
    pending_.emplace(id, eng::HttpClient::getInstance()->send(std::move(request)));
}

// Accepts a 200 answer holding one decimal number, with white space allowed around it but not
// inside: " 1700\n" gives 1700, while "17 00", "-5" and an empty body give none.
std::optional<unsigned int> ServerLink::parseServerTime(const eng::HttpResponse& response) {
    if (!response.isSucceed() || response.getResponseCode() != 200) return std::nullopt;
    const std::string& body = response.getResponseData();
    std::size_t begin = 0;
    std::size_t end = body.size();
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
        // Checked after each digit, so the 64-bit value cannot overflow however long the body is.
        // With a 32-bit unsigned int, "4294967295" passes and "4294967296" is refused at its last
        // digit.
        if (value > std::numeric_limits<unsigned int>::max()) return std::nullopt;
    }
    // Zero counts as no time at all.
    if (value == 0) return std::nullopt;
    return static_cast<unsigned int>(value);
}

// Values are URL-encoded so that an '&' or '=' inside a document cannot split the form. Empty
// goods or an empty key leave their field out altogether, while userData1 is sent even when empty.
std::string ServerLink::backupBody(const std::string& deviceId, const std::string& progressText,
                                   const std::string& goodsText, const std::string& key) {
    std::string body =
        "userId=" + KvEncrypt::URLEncode(deviceId) + "&userData1=" + KvEncrypt::URLEncode(progressText);
    if (!goodsText.empty()) body += "&userData2=" + KvEncrypt::URLEncode(goodsText);
    if (!key.empty()) body += "&userKey=" + KvEncrypt::URLEncode(key);
    return body;
}

std::string ServerLink::restoreCodeBody(const std::string& deviceId, const std::string& key) {
    std::string body = "userId=" + KvEncrypt::URLEncode(deviceId);
    if (!key.empty()) body += "&userKey=" + KvEncrypt::URLEncode(key);
    return body;
}

// Judged by the response code alone; 0 stands for a request that got no HTTP answer. Any code not
// listed, other 2xx codes included, counts as Failed.
BackupOutcome ServerLink::backupOutcome(const eng::HttpResponse& response) {
    switch (response.getResponseCode()) {
        case 200:
            return BackupOutcome::Ok;
        case 0:
            return BackupOutcome::NoServer;
        case 403:
            return BackupOutcome::Refused;
        case 429:
        case 503:
            return BackupOutcome::Busy;
        default:
            return BackupOutcome::Failed;
    }
}

std::optional<std::string> ServerLink::parseRestoreCode(const eng::HttpResponse& response) {
    if (!response.isSucceed() || response.getResponseCode() != 200) return std::nullopt;
    const std::string& body = response.getResponseData();
    // Only the plain eight characters: a code is never read out of a longer text.
    if (body.size() != RestoreCode::kLength) return std::nullopt;
    // Normalise drops separators, so the size test above has to come first: "ABCD-EFGH" has nine
    // characters and is refused there, though Normalise would take it. "ABC-DEFG" passes the size
    // test but leaves seven characters and fails here.
    return RestoreCode::Normalise(body);
}

// Walks the '&'-separated fields, ignoring unknown names. For "x=1&userData1=ab" the first field
// ends at 3 and the next starts at 4; it runs to the end at 16, and start becomes 17, which stops
// the loop.
std::optional<ServerLink::RestoreDocuments> ServerLink::parseRestoreAnswer(const std::string& body) {
    std::optional<std::string> progress;
    std::optional<std::string> goods;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string field = body.substr(start, end - start);
        // Only the first '=' splits, so later ones stay in the value. Without any, the whole field
        // is the name and the value is empty.
        const std::size_t equals = field.find('=');
        const std::string name = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        std::optional<std::string>* slot = name == "userData1"   ? &progress
                                           : name == "userData2" ? &goods
                                                                 : nullptr;
        if (slot) {
            // A document given twice makes the whole answer invalid, rather than letting one copy
            // win.
            if (slot->has_value()) return std::nullopt;
            *slot = KvEncrypt::URLDecode(value);
        }
        start = end + 1;
    }
    // The progress document is required and must not be empty; missing goods become an empty
    // string.
    if (!progress || progress->empty()) return std::nullopt;
    return RestoreDocuments{std::move(*progress), goods.value_or(std::string())};
}

// Returns the stored key, or makes one when the setting does not exist yet. An empty result means
// no key, and the body builders then omit userKey.
std::string ServerLink::uploadKey() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    const eng::UserDefault::Read<std::string> stored = settings->readStringForKey(kUploadKeySetting);
    // A setting that cannot be read is not replaced: it may hold the key the server knows.
    if (stored.status == eng::UserDefault::ReadStatus::Failed) return {};
    if (stored.status == eng::UserDefault::ReadStatus::Found)
        return KvEncrypt::AesDecrypt(stored.value.c_str());
    // 32 random bytes become 64 hex digits, high half first: the byte 0x3f adds "3f". If the
    // generator fails, no key is made.
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (const unsigned char byte : bytes) {
        key += kHex[byte >> 4];
        key += kHex[byte & 0x0f];
    }
    const std::string cipher = KvEncrypt::AesEncrypt(key.c_str());
    // A new key is handed out only once it is stored; otherwise the server could be given a key
    // that the next call no longer knows.
    if (cipher.empty() || !settings->setStringForKey(kUploadKeySetting, cipher)) return {};
    return key;
}
