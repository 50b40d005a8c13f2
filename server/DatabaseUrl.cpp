#include "server/DatabaseUrl.h"

#include <cctype>

#include "server/BackupStore.h"

namespace gameserver {

namespace {

// The scheme before "://", or empty when the text does not start with one.
std::string_view schemeOf(std::string_view url) {
    const std::size_t end = url.find("://");
    if (end == std::string_view::npos || end == 0) return {};
    const std::string_view scheme = url.substr(0, end);
    for (const char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return scheme;
}

// The host of "scheme://[user[:password]@]host[:port][/...]": what follows the last '@' of the
// authority, without the port; a bracketed IPv6 address keeps its brackets (an unclosed one is shown
// as written). Empty when there is none.
std::string_view hostOf(std::string_view url, std::string_view scheme) {
    std::string_view authority = url.substr(scheme.size() + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

std::string onHost(std::string_view host) {
    return host.empty() ? " on the default host" : " on host " + std::string(host);
}

}  // namespace

std::string describeDatabaseUrl(std::string_view url) {
    const std::optional<DatabaseKind> kind = databaseKindOf(url);
    if (kind == DatabaseKind::SQLite) return std::string(url);
    const std::string_view scheme = schemeOf(url);
    if (kind == DatabaseKind::PostgreSQL) return "the postgresql database" + onHost(hostOf(url, scheme));
    if (scheme.empty()) return "a value that is not a URL";
    return "a '" + std::string(scheme) + "' URL" + onHost(hostOf(url, scheme));
}

}  // namespace gameserver
