/*
 * Holds the rules that need no database and picks the store a URL names. openStore asks
 * databaseKindOf for the kind, then hands PostgreSQL the whole URL but SQLite only the path after
 * the prefix. keyDigestOf and keyAdmits work as a pair in which an empty digest stands for no key,
 * and keptInHistory works from the received times alone.
 */
#include "server/BackupStore.h"

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "server/PostgresStore.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace gameserver {

namespace {
constexpr std::string_view kSqlitePrefix = "sqlite:";

struct Spread {
    std::int64_t periodMs;
    std::int64_t periods;
};
// The same periods as brickmoor_put_backup's (PostgresStore.cpp).
constexpr Spread kSpreads[] = {{60LL * 60 * 1000, 24}, {24LL * 60 * 60 * 1000, 30}};
}  // namespace

std::vector<bool> keptInHistory(const std::vector<std::int64_t>& receivedAtMs, int history) {
    const std::size_t count = receivedAtMs.size();
    std::vector<bool> kept(count, false);
    for (std::size_t i = count > static_cast<std::size_t>(history) ? count - history : 0; i < count; ++i)
        kept[i] = true;
    if (count == 0) return kept;
    for (const Spread& spread : kSpreads) {
        // Periods are numbered from the epoch, and the upload's own is one of those covered: with
        // an upload in hour 100, first is 76 and hours 77 to 100 qualify, 24 in all.
        const std::int64_t first = receivedAtMs.back() / spread.periodMs - spread.periods;
        std::vector<std::int64_t> seen;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t period = receivedAtMs[i] / spread.periodMs;
            if (period <= first || std::find(seen.begin(), seen.end(), period) != seen.end()) continue;
            seen.push_back(period);
            kept[i] = true;
        }
    }
    return kept;
}

std::string sha256Of(std::string_view bytes) {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

std::string keyDigestOf(const std::string& key) {
    // Hashing an empty key would give 32 bytes, and keyAdmits would then take the id as owned.
    if (key.empty()) return {};
    return sha256Of(key);
}

bool keyAdmits(const std::string& keptDigest, const std::string& offeredDigest) {
    if (keptDigest.empty()) return true;
    // CRYPTO_memcmp reads the same length from both sides, so the sizes must match first; an
    // upload without a key is refused here when a digest is kept.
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
    // An unrecognised URL leaves kind empty, which equals neither value, so it ends up here.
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
