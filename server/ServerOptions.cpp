/*
 * Turns the environment and the command line into one ParsedOptions. Both sources go through
 * apply, so a value meets the same checks wherever it comes from, and the command line wins
 * because it is applied second. The first error ends parsing. The default database is filled in
 * last, once neither source has named one.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <optional>

#include "config/InstallLayout.h"
#include "server/BackupStore.h"
#include "server/DatabaseUrl.h"

namespace gameserver {

namespace {

// The flag is also the key by which apply picks the option, including for values that came from
// the environment.
struct OptionName {
    const char* flag;
    const char* environmentName;
};

constexpr OptionName kListen{"--listen", "BRICKMOOR_SERVER_LISTEN"};
constexpr OptionName kDatabase{"--db", "BRICKMOOR_SERVER_DB"};
constexpr OptionName kHistory{"--history", "BRICKMOOR_SERVER_HISTORY"};
constexpr OptionName kTokenFile{"--operator-token-file", "BRICKMOOR_SERVER_OPERATOR_TOKEN_FILE"};
constexpr OptionName kThreads{"--threads", "BRICKMOOR_SERVER_THREADS"};
constexpr OptionName kMaxConnections{"--max-connections", "BRICKMOOR_SERVER_MAX_CONNECTIONS"};
constexpr OptionName kMaxPerClient{"--max-connections-per-client",
                                   "BRICKMOOR_SERVER_MAX_CONNECTIONS_PER_CLIENT"};
constexpr OptionName kRequestTimeout{"--request-timeout", "BRICKMOOR_SERVER_REQUEST_TIMEOUT"};
// Both passes of parseOptions go through this list: an option left out is neither read from the
// environment nor known on the command line. One listed here without a branch in apply would be
// accepted and have no effect.
constexpr OptionName kOptions[] = {kListen,  kDatabase,       kHistory,      kTokenFile,
                                   kThreads, kMaxConnections, kMaxPerClient, kRequestTimeout};

// The whole text must be the number: "20s", "+5", " 5" and an empty string give nothing, and so
// does a number too large for int.
std::optional<int> parseInt(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

// "HOST:PORT" or "[IPV6]:PORT".
bool parseListen(const std::string& text, ServerOptions& options) {
    std::string host;
    std::string port;
    // For "[::1]:8470" the bracket closes at index 4, so the host is the 3 characters from index
    // 1, "::1", and the port starts at index 6. The size is checked before the character after the
    // bracket is looked at.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // A second colon means an IPv6 address without brackets, where "::1:8470" could be an
        // address with a port or an address alone.
        if (host.find(':') != std::string::npos) return false;
    }
    const std::optional<int> number = parseInt(port, 0, 65535);
    // Port 0 passes, but an empty host, as in ":8470", does not. Nothing is stored until both
    // parts are good, so a refused value leaves the options unchanged.
    if (host.empty() || !number) return false;
    options.host = host;
    options.port = *number;
    return true;
}

// A whole number within [low, high] for the flag into target; returns an error line, or empty.
std::string applyNumber(const char* flag, const std::string& value, int low, int high, int& target) {
    const std::optional<int> number = parseInt(value, low, high);
    if (!number)
        return std::string(flag) + " wants a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", got '" + value + "'";
    target = *number;
    return {};
}

// Applies one option's value; returns an error line, or empty on success.
std::string apply(const std::string& flag, const std::string& value, ServerOptions& options) {
    if (flag == kListen.flag) {
        if (!parseListen(value, options))
            return "--listen wants HOST:PORT or [IPV6]:PORT, got '" + value + "'";
    } else if (flag == kDatabase.flag) {
        if (!databaseKindOf(value))
            return "--db wants sqlite:PATH or postgresql://..., got " + describeDatabaseUrl(value);
        options.databaseUrl = value;
    } else if (flag == kHistory.flag) {
        return applyNumber(kHistory.flag, value, 1, 100000, options.history);
    } else if (flag == kTokenFile.flag) {
        if (value.empty()) return "--operator-token-file wants a file name";
        options.operatorTokenFile = value;
    } else if (flag == kThreads.flag) {
        return applyNumber(kThreads.flag, value, 1, 1024, options.threads);
    } else if (flag == kMaxConnections.flag) {
        return applyNumber(kMaxConnections.flag, value, 1, 1000000, options.maxConnections);
    } else if (flag == kMaxPerClient.flag) {
        return applyNumber(kMaxPerClient.flag, value, 1, 1000000, options.maxConnectionsPerClient);
    } else if (flag == kRequestTimeout.flag) {
        return applyNumber(kRequestTimeout.flag, value, 1, 3600, options.requestTimeoutSeconds);
    }
    // A flag that matches no branch also ends here as a success, so callers must pass only flags
    // from kOptions.
    return {};
}

// The options in an error result are the defaults, not the values applied before the error, so
// callers should look at the kind first.
ParsedOptions failure(std::string error) {
    ParsedOptions parsed;
    parsed.kind = ParsedOptions::Kind::Error;
    parsed.error = std::move(error);
    return parsed;
}

}  // namespace

// The environment is checked in full before any argument is read. A bad value there is an error
// even if the command line would replace it, or only asks for --help.
ParsedOptions parseOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    ParsedOptions parsed;
    for (const OptionName& option : kOptions) {
        const char* value = environment(option.environmentName);
        // Only an unset variable is skipped. One set to an empty string is applied like any other
        // value, so an empty BRICKMOOR_SERVER_THREADS is an error.
        if (value == nullptr) continue;
        std::string error = apply(option.flag, value, parsed.options);
        if (!error.empty()) return failure(std::string(option.environmentName) + ": " + error);
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        // Answered at once, without looking at later arguments: "--help --bogus" gives the help,
        // while "--bogus --help" fails on the first.
        if (flag == "--help" || flag == "-h") {
            parsed.kind = ParsedOptions::Kind::Help;
            return parsed;
        }
        if (flag == "--version") {
            parsed.kind = ParsedOptions::Kind::Version;
            return parsed;
        }
        std::string value;
        const std::size_t equals = flag.find('=');
        bool inlineValue = false;
        if (flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
            inlineValue = true;
        }
        bool known = false;
        for (const OptionName& option : kOptions)
            known = known || flag == option.flag;
        if (!known) return failure("unknown option '" + flag + "' (try --help)");
        // Asks inlineValue rather than whether the value is empty: "--threads=" has an empty
        // value, which apply refuses, and must not take the next argument instead.
        if (!inlineValue) {
            if (i + 1 >= args.size()) return failure(flag + " wants a value");
            // Whatever comes next is the value, even if it looks like a flag:
            // "--operator-token-file --threads 8" names a file "--threads" and then fails on the
            // unknown option "8". The increment keeps the loop from reading the value again as an
            // option.
            value = args[++i];
        }
        std::string error = apply(flag, value, parsed.options);
        if (!error.empty()) return failure(error);
    }
    if (parsed.options.databaseUrl.empty()) parsed.options.databaseUrl = defaultDatabaseUrl(environment);
    return parsed;
}

// Names and defaults are written out by hand here, so a change to kOptions or to the defaults in
// ServerOptions has to be repeated in this text.
std::string usageText() {
    return "usage: brickmoor-server [options]\n"
           "Serves the game's clock (GET /time/) and keeps players' profile backups (POST /info/set).\n"
           "\n"
           "  --listen HOST:PORT          address to listen on (default 127.0.0.1:8470; port 0 picks a free "
           "one)\n"
           "  --db URL                    sqlite:PATH or postgresql://USER@HOST:PORT/DB?... (default: "
           "sqlite:\n"
           "                              a file in the user's data folder)\n"
           "  --history N                 newest backups kept per player, besides the\n"
           "                              first of each recent hour and day (default 20)\n"
           "  --operator-token-file FILE  enables the operator endpoints for 'Authorization: Bearer "
           "<token>',\n"
           "                              the token being the file's first line\n"
           "  --threads N                 store worker threads: how many store calls (uploads waiting for\n"
           "                              their commit, operator reads) run at once (default 64);\n"
           "                              connections take no thread\n"
           "  --max-connections N         open connections in all (default 10000)\n"
           "  --max-connections-per-client N\n"
           "                              open connections from one client address (default 100)\n"
           "  --request-timeout S         seconds for all of one request, headers and body, and again for\n"
           "                              its answer (default 20)\n"
           "  --version                   the server's version\n"
           "  --help                      this text\n"
           "\n"
           "Each option may also come from the environment: BRICKMOOR_SERVER_LISTEN, BRICKMOOR_SERVER_DB,\n"
           "BRICKMOOR_SERVER_HISTORY, BRICKMOOR_SERVER_OPERATOR_TOKEN_FILE, BRICKMOOR_SERVER_THREADS,\n"
           "BRICKMOOR_SERVER_MAX_CONNECTIONS, BRICKMOOR_SERVER_MAX_CONNECTIONS_PER_CLIENT,\n"
           "BRICKMOOR_SERVER_REQUEST_TIMEOUT;\n"
           "the command line wins.\n";
}

std::string versionText() {
    return std::string("brickmoor-server ") + config::kVersion + "\n";
}

// A variable set to an empty string counts as unset. With only HOME=/srv/game the result is
// "sqlite:/srv/game/.local/share/brickmoor-server/backups.sqlite".
std::string defaultDatabaseUrl(const EnvironmentLookup& environment) {
    std::string folder;
    if (const char* dataHome = environment("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0') {
        folder = dataHome;
    } else if (const char* home = environment("HOME"); home != nullptr && *home != '\0') {
        folder = std::string(home) + "/.local/share";
    } else {
        // With neither variable the path is relative, so the database found depends on the
        // directory the server is started in.
        folder = ".";
    }
    return "sqlite:" + folder + "/brickmoor-server/backups.sqlite";
}

}  // namespace gameserver
