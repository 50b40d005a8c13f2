// The server's run-time options: read from the environment first, then from the command line,
// which wins.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gameserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8470;                // 0 picks a free port; the start-up line names the one chosen
    std::string databaseUrl;        // "sqlite:PATH" or "postgresql://..."; empty means defaultDatabaseUrl()
    int history = 20;               // backups kept per player
    std::string operatorTokenFile;  // empty: no operator endpoints
    int threads = 64;               // store worker threads: store calls that may run at once
    int maxConnections = 10000;     // open connections, in all
    int maxConnectionsPerClient = 100;  // open connections from one client address
    int requestTimeoutSeconds = 20;     // for all of one request (headers and body), and for its answer
};

struct ParsedOptions {
    enum class Kind { Run, Help, Version, Error };
    Kind kind = Kind::Run;
    ServerOptions options;
    std::string error;  // one line, for Kind::Error
};

using EnvironmentLookup = std::function<const char*(const char* name)>;

ParsedOptions parseOptions(const std::vector<std::string>& args, const EnvironmentLookup& environment);

// The text --help prints.
std::string usageText();

// The line --version prints: "brickmoor-server VERSION".
std::string versionText();

// "sqlite:" + a file in the user's data folder ($XDG_DATA_HOME or ~/.local/share).
std::string defaultDatabaseUrl(const EnvironmentLookup& environment);

}  // namespace gameserver
