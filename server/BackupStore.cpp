#include "server/BackupStore.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "server/PostgresStore.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace gameserver {

namespace {
constexpr std::string_view kSqlitePrefix = "sqlite:";
}

std::string keyDigestOf(const std::string& key) {
    if (key.empty()) return {};
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

bool keyAdmits(const std::string& keptDigest, const std::string& offeredDigest) {
    if (keptDigest.empty()) return true;
    return offeredDigest.size() == keptDigest.size() &&
           CRYPTO_memcmp(keptDigest.data(), offeredDigest.data(), keptDigest.size()) == 0;
}

std::optional<DatabaseKind> databaseKindOf(std::string_view url) {
    if (url.starts_with(kSqlitePrefix)) return DatabaseKind::SQLite;
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return DatabaseKind::PostgreSQL;
    return std::nullopt;
}

std::unique_ptr<BackupStore> openStore(const std::string& url, const StoreLimits& limits) {
    const std::optional<DatabaseKind> kind = databaseKindOf(url);
    if (kind == DatabaseKind::PostgreSQL) return PostgresStore::open(url, limits);
    if (kind != DatabaseKind::SQLite) {
        logLine("the database URL must start with sqlite: or postgresql://");
        return nullptr;
    }
    const std::string path = url.substr(kSqlitePrefix.size());
    if (path.empty()) {
        logLine("sqlite: the database URL names no file (sqlite:PATH)");
        return nullptr;
    }
    return SqliteStore::open(path, limits);
}

}  // namespace gameserver
