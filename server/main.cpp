// brickmoor-server: the game's clock and its players' profile backups over HTTP.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "server/BackupStore.h"
#include "server/GameServer.h"
#include "server/OperatorToken.h"
#include "server/ServerLog.h"
#include "server/ServerOptions.h"

namespace {

using namespace gameserver;

// What the start-up line names as the store: a PostgreSQL URL may hold a password, so only its kind.
std::string storeForLog(const std::string& url) {
    return databaseKindOf(url) == DatabaseKind::SQLite ? url : "postgresql";
}

std::string hostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Each connection takes a file descriptor, beside the listening socket, the log, the store's files or
// connections and the event loops' own.
constexpr rlim_t kOtherDescriptors = 256;

// Raises the open-file soft limit to the hard one, saying so when even that cannot hold
// --max-connections (the connections beyond it wait to be accepted).
void raiseOpenFileLimit(int maxConnections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t needed = static_cast<rlim_t>(maxConnections) + kOtherDescriptors;
    if (limit.rlim_cur < needed)
        logFormat("the open-file limit %llu is below the %llu that --max-connections %d needs",
                  static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(needed),
                  maxConnections);
}

}  // namespace

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one thread (below) that stops the server; every thread started
    // from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                                              [](const char* name) { return std::getenv(name); });
    if (parsed.kind == ParsedOptions::Kind::Help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.kind == ParsedOptions::Kind::Version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    if (parsed.kind == ParsedOptions::Kind::Error) {
        logLine(parsed.error);
        return 2;
    }
    const ServerOptions& options = parsed.options;
    raiseOpenFileLimit(options.maxConnections);

    std::optional<OperatorToken> token;
    if (!options.operatorTokenFile.empty()) {
        std::string error;
        token = OperatorToken::readFile(options.operatorTokenFile, error);
        if (!token) {
            logLine(error);
            return 1;
        }
        struct stat info {};
        if (stat(options.operatorTokenFile.c_str(), &info) == 0 &&
            (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            logFormat("warning: other users can read the operator token file %s (chmod 600 it)",
                      options.operatorTokenFile.c_str());
        }
    }

    StoreLimits limits;
    limits.history = options.history;
    std::unique_ptr<BackupStore> store = openStore(options.databaseUrl, limits);
    if (!store) {
        logLine("cannot open the store; stopping");
        return 1;
    }

    HttpLimits httpLimits;
    httpLimits.requestTimeout = std::chrono::seconds(options.requestTimeoutSeconds);
    httpLimits.maxConnections = options.maxConnections;
    httpLimits.maxConnectionsPerClient = options.maxConnectionsPerClient;
    GameServer server(*store, std::move(token), options.threads, httpLimits);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        logFormat("cannot listen on %s:%d (the port is taken, or the host is not an address of this machine)",
                  hostForUrl(options.host).c_str(), options.port);
        return 1;
    }
    logFormat("listening on http://%s:%d (store %s, history %d, operator endpoints %s)",
              hostForUrl(options.host).c_str(), port, storeForLog(options.databaseUrl).c_str(),
              options.history, options.operatorTokenFile.empty() ? "off" : "on");

    std::atomic<bool> serving{true};
    std::thread signalWatcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (serving) logFormat("stopping on signal %d", received);
        server.stop();
    });
    const bool served = server.run();
    // Wakes the watcher when serving ended by itself; after a signal this one is simply never taken.
    serving = false;
    pthread_kill(signalWatcher.native_handle(), SIGTERM);
    signalWatcher.join();
    logLine("stopped");
    return served ? 0 : 1;
}
