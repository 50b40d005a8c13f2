// The real brickmoor-server program, started by a test on 127.0.0.1 and a port of its own choosing
// (read back from its start-up line), and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace servertest {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Finished {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

// Runs the program to its end (bounded to a few seconds) with args and extra environment.
Finished runServerToEnd(const std::vector<std::string>& args, const Environment& environment = {});

class ServerProcess {
public:
    // Starts the server with args after "--listen 127.0.0.1:0", its log going to logPath, and waits
    // until it names its port. Null when it does not come up within a few seconds (the log says why).
    static std::unique_ptr<ServerProcess> start(const std::vector<std::string>& args,
                                                const std::string& logPath,
                                                const Environment& environment = {});
    // The same in two steps, so that several servers can start at once.
    static std::unique_ptr<ServerProcess> launch(const std::vector<std::string>& args,
                                                 const std::string& logPath,
                                                 const Environment& environment = {});
    bool waitUntilListening();
    // Stops it (SIGTERM) if it still runs.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // SIGTERM, then waits; the exit code.
    int stop();
    // SIGKILL, then waits.
    void kill();
    std::string log() const;

private:
    ServerProcess(pid_t pid, std::string logPath) : pid_(pid), logPath_(std::move(logPath)) {}
    int waitForExit();

    pid_t pid_;
    std::string logPath_;
    int port_ = 0;
};

}  // namespace servertest
