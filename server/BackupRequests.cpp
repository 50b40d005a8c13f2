/*
 * Turns form-encoded bodies and query strings into typed requests, or into a refusal with an HTTP
 * status and a text. Each parser decodes the fields, picks out the known ones, checks their values
 * and copies them into the result, stopping at the first refusal. Field names that a parser does
 * not look for are ignored. Size excesses of a body or backup text answer 413, other faults 400.
 */
#include "server/BackupRequests.h"

#include <charconv>
#include <optional>
#include <vector>

#include "server/FormDecoding.h"

namespace gameserver {

namespace {

// The one value of a field that may appear at most once; a refusal when it is repeated.
std::optional<Refusal> findSingle(const std::vector<FormField>& fields, const std::string& name,
                                  const std::string** value) {
    *value = nullptr;
    // The scan goes on after a match, since a repeat can only be found by reading to the end. The
    // pointer handed out refers into `fields`, so it is valid only while that vector lives; it
    // stays null when the name is absent.
    for (const FormField& field : fields) {
        if (field.name != name) continue;
        if (*value != nullptr) return Refusal{400, "repeated field " + name};
        *value = &field.value;
    }
    return std::nullopt;
}

// `kind` only words the message: "field" for a posted body, "parameter" for a query string.
std::optional<Refusal> checkUserId(const std::string* userId, const char* kind) {
    if (userId == nullptr) return Refusal{400, std::string("missing ") + kind + " userId"};
    if (!isValidUserId(*userId)) return Refusal{400, "userId must be decimal digits, at most 20 characters"};
    return std::nullopt;
}

// A backup text: present (when required), not empty and at most kMaxBackupBytes.
std::optional<Refusal> checkBackupText(const std::string* text, const char* name, bool required) {
    if (text == nullptr) {
        if (!required) return std::nullopt;
        return Refusal{400, std::string("missing field ") + name};
    }
    // Applies to optional texts too: userData2 may be left out, but not sent empty.
    if (text->empty()) return Refusal{400, std::string("empty field ") + name};
    if (text->size() > kMaxBackupBytes) return Refusal{413, std::string(name) + " over 1 MB"};
    return std::nullopt;
}

// A missing key is accepted and an empty one refused, so an empty key in a parsed request can only
// mean that none was sent.
std::optional<Refusal> checkUserKey(const std::string* key) {
    if (key != nullptr && key->empty()) return Refusal{400, "empty field userKey"};
    if (key != nullptr && key->size() > kMaxUserKeyBytes) return Refusal{400, "userKey over 256 bytes"};
    return std::nullopt;
}

std::string valueOr(const std::string* value) {
    return value != nullptr ? *value : std::string();
}

}  // namespace

// A leading minus is allowed and counts towards the 20 characters: "-5" passes, while "-" alone
// fails because no digit follows. The text is not converted to a number, so leading zeros are
// kept.
bool isValidUserId(std::string_view text) {
    if (text.empty() || text.size() > 20) return false;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty()) return false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::variant<BackupUpload, Refusal> parseBackupUpload(std::string_view body) {
    // Measured before decoding, so an oversized body costs no decoding work.
    if (body.size() > kMaxBodyBytes) return Refusal{413, "body over the limit"};
    std::string error;
    std::optional<std::vector<FormField>> fields = decodeForm(body, error);
    if (!fields) return Refusal{400, error};
    const std::string* userId = nullptr;
    const std::string* data = nullptr;
    const std::string* goods = nullptr;
    const std::string* key = nullptr;
    // Repeats are looked for in all four fields before any value is judged, so a repeated userKey
    // is reported ahead of a missing userId.
    if (auto refusal = findSingle(*fields, "userId", &userId)) return *refusal;
    if (auto refusal = findSingle(*fields, "userData1", &data)) return *refusal;
    if (auto refusal = findSingle(*fields, "userData2", &goods)) return *refusal;
    if (auto refusal = findSingle(*fields, "userKey", &key)) return *refusal;
    if (auto refusal = checkUserId(userId, "field")) return *refusal;
    if (auto refusal = checkBackupText(data, "userData1", true)) return *refusal;
    if (auto refusal = checkBackupText(goods, "userData2", false)) return *refusal;
    if (auto refusal = checkUserKey(key)) return *refusal;
    // The strings are copied here because the pointers refer into `fields`, which ends with this
    // function. Absent optional fields become empty strings.
    return BackupUpload{*userId, *data, valueOr(goods), valueOr(key)};
}

std::variant<CodeRequest, Refusal> parseCodeRequest(std::string_view body) {
    std::string error;
    std::optional<std::vector<FormField>> fields = decodeForm(body, error);
    if (!fields) return Refusal{400, error};
    const std::string* userId = nullptr;
    const std::string* key = nullptr;
    if (auto refusal = findSingle(*fields, "userId", &userId)) return *refusal;
    if (auto refusal = findSingle(*fields, "userKey", &key)) return *refusal;
    if (auto refusal = checkUserId(userId, "field")) return *refusal;
    if (auto refusal = checkUserKey(key)) return *refusal;
    return CodeRequest{*userId, valueOr(key)};
}

// What is allowed depends on the request: RestoreCode must have a version, History must not, and
// Read may have one. Only Read accepts a part.
std::variant<OperatorQuery, Refusal> parseOperatorQuery(std::string_view query, OperatorRequest request) {
    std::string error;
    std::optional<std::vector<FormField>> fields = decodeForm(query, error);
    if (!fields) return Refusal{400, error};
    const std::string* userId = nullptr;
    const std::string* version = nullptr;
    const std::string* part = nullptr;
    if (auto refusal = findSingle(*fields, "userId", &userId)) return *refusal;
    if (auto refusal = findSingle(*fields, "version", &version)) return *refusal;
    if (auto refusal = findSingle(*fields, "part", &part)) return *refusal;
    if (auto refusal = checkUserId(userId, "parameter")) return *refusal;
    // Version 0 stands for none given, which cannot be confused with a sent one because those
    // start at 1.
    OperatorQuery parsed{*userId, 0, false};
    if (version == nullptr && request == OperatorRequest::RestoreCode)
        return Refusal{400, "missing parameter version"};
    if (version != nullptr) {
        if (request == OperatorRequest::History) return Refusal{400, "unexpected parameter version"};
        const char* end = version->data() + version->size();
        const auto [stop, failure] = std::from_chars(version->data(), end, parsed.version);
        // The order matters: an empty version already fails in from_chars, so front() is never
        // called on an empty string. Comparing `stop` with `end` refuses trailing text: "12a"
        // parses as 12 but stops at the "a".
        if (failure != std::errc() || stop != end || parsed.version < 1 || version->front() == '+') {
            return Refusal{400, "version must be a whole number from 1"};
        }
    }
    if (part != nullptr) {
        if (request != OperatorRequest::Read) return Refusal{400, "unexpected parameter part"};
        // The match is exact, so an empty part or "Goods" is refused; leaving the parameter out
        // keeps `goods` false.
        if (*part != "goods") return Refusal{400, "part must be goods"};
        parsed.goods = true;
    }
    return parsed;
}

}  // namespace gameserver
