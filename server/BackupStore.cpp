#include "server/BackupStore.h"

#include "server/PostgresStore.h"
#include "server/ServerLog.h"
#include "server/SqliteStore.h"

namespace gameserver {

std::unique_ptr<BackupStore> openStore(const std::string& url, const StoreLimits& limits) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.rfind(kSqlite, 0) == 0) {
        const std::string path = url.substr(kSqlite.size());
        if (path.empty()) {
            logLine("sqlite: the database URL names no file (sqlite:PATH)");
            return nullptr;
        }
        return SqliteStore::open(path, limits);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return PostgresStore::open(url, limits);
    }
    logLine("the database URL must start with sqlite: or postgresql://");
    return nullptr;
}

}  // namespace gameserver
