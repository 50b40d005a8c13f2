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
    for (const FormField& field : fields) {
        if (field.name != name) continue;
        if (*value != nullptr) return Refusal{400, "repeated field " + name};
        *value = &field.value;
    }
    return std::nullopt;
}

}  // namespace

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
    if (body.size() > kMaxBodyBytes) return Refusal{413, "body over the limit"};
    std::string error;
    std::optional<std::vector<FormField>> fields = decodeForm(body, error);
    if (!fields) return Refusal{400, error};
    const std::string* userId = nullptr;
    const std::string* data = nullptr;
    const std::string* key = nullptr;
    if (auto refusal = findSingle(*fields, "userId", &userId)) return *refusal;
    if (auto refusal = findSingle(*fields, "userData1", &data)) return *refusal;
    if (auto refusal = findSingle(*fields, "userKey", &key)) return *refusal;
    if (userId == nullptr) return Refusal{400, "missing field userId"};
    if (!isValidUserId(*userId)) return Refusal{400, "userId must be decimal digits, at most 20 characters"};
    if (data == nullptr) return Refusal{400, "missing field userData1"};
    if (data->empty()) return Refusal{400, "empty field userData1"};
    if (data->size() > kMaxBackupBytes) return Refusal{413, "userData1 over 1 MB"};
    if (key != nullptr && key->empty()) return Refusal{400, "empty field userKey"};
    if (key != nullptr && key->size() > kMaxUserKeyBytes) return Refusal{400, "userKey over 256 bytes"};
    return BackupUpload{*userId, *data, key != nullptr ? *key : std::string()};
}

std::variant<OperatorQuery, Refusal> parseOperatorQuery(std::string_view query, bool versionAllowed) {
    std::string error;
    std::optional<std::vector<FormField>> fields = decodeForm(query, error);
    if (!fields) return Refusal{400, error};
    const std::string* userId = nullptr;
    const std::string* version = nullptr;
    if (auto refusal = findSingle(*fields, "userId", &userId)) return *refusal;
    if (auto refusal = findSingle(*fields, "version", &version)) return *refusal;
    if (userId == nullptr) return Refusal{400, "missing parameter userId"};
    if (!isValidUserId(*userId)) return Refusal{400, "userId must be decimal digits, at most 20 characters"};
    OperatorQuery parsed{*userId, 0};
    if (version != nullptr) {
        if (!versionAllowed) return Refusal{400, "unexpected parameter version"};
        const char* end = version->data() + version->size();
        const auto [stop, failure] = std::from_chars(version->data(), end, parsed.version);
        if (failure != std::errc() || stop != end || parsed.version < 1 || version->front() == '+') {
            return Refusal{400, "version must be a whole number from 1"};
        }
    }
    return parsed;
}

}  // namespace gameserver
