/*
 * Forks and execs the server binary with its output going to a log file, then polls without
 * blocking for either its exit or its start-up line. runServerToEnd does the whole run in one
 * call, while ServerProcess keeps a child alive between launch, waitUntilListening and stop or
 * kill. pid_ is the shared state: nonzero means a child not yet reaped, and zero makes stop, kill
 * and the destructor leave it alone.
 */
#include "server/ServerProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "server/ChildLog.h"

namespace servertest {

namespace {

using namespace std::chrono_literals;

// fork + exec of the server with stdout and stderr going to the file at logPath.
pid_t spawn(const std::vector<std::string>& args, const Environment& environment,
            const std::string& logPath) {
    std::vector<std::string> argv = {BRICKMOOR_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Read before the fork so the child can compare: if the parent died before prctl took effect,
    // no signal would come, but getppid() would already differ.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A test program that crashes takes its servers with it. (The signal comes when the forking
    // thread ends, so servers are started from the thread that runs the test.)
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(126);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    ExecWithLog(logPath, std::move(argv));
}

// Folds a wait status into one number: exit(3) gives 3, death by SIGKILL (9) gives 137. Neither
// form is negative, which leaves -1 free to mean "still running".
int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Waits up to the deadline; -1 when the process is still running.
int waitBounded(pid_t pid, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return exitCodeOf(status);
        std::this_thread::sleep_for(2ms);
    }
    return -1;
}

}  // namespace

Finished runServerToEnd(const std::vector<std::string>& args, const Environment& environment) {
    char logPath[] = "/tmp/brickmoor-server-run-XXXXXX";
    const int fd = mkstemp(logPath);
    if (fd >= 0) close(fd);
    Finished finished;
    const pid_t pid = spawn(args, environment, logPath);
    finished.exitCode = waitBounded(pid, 10s);
    // After a timeout exitCode stays -1 rather than becoming 137; the blocking waitpid only reaps
    // the killed child, so the log is read once nothing more is written by it.
    if (finished.exitCode == -1) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    finished.output = ReadLog(logPath);
    unlink(logPath);
    return finished;
}

std::unique_ptr<ServerProcess> ServerProcess::start(const std::vector<std::string>& args,
                                                    const std::string& logPath,
                                                    const Environment& environment) {
    std::unique_ptr<ServerProcess> process = launch(args, logPath, environment);
    return process->waitUntilListening() ? std::move(process) : nullptr;
}

std::unique_ptr<ServerProcess> ServerProcess::launch(const std::vector<std::string>& args,
                                                     const std::string& logPath,
                                                     const Environment& environment) {
    // Port 0 lets the system pick a free port, so servers started at once don't collide.
    std::vector<std::string> all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    return std::unique_ptr<ServerProcess>(new ServerProcess(spawn(all, environment, logPath), logPath));
}

bool ServerProcess::waitUntilListening() {
    static const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        // The match points into this string, so it needs a name that outlives the search.
        const std::string text = log();
        if (std::regex_search(text, match, listening)) {
            port_ = std::stoi(match[1]);
            return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped here and its pid may be reused, so a later stop() must not
            // signal it; it returns -1 instead.
            pid_ = 0;
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    kill();
    return false;
}

ServerProcess::~ServerProcess() {
    if (pid_ != 0) stop();
}

int ServerProcess::stop() {
    if (pid_ == 0) return -1;
    ::kill(pid_, SIGTERM);
    int code = waitBounded(pid_, 10s);
    if (code == -1) {
        ::kill(pid_, SIGKILL);
        // SIGKILL can't be ignored, so this wait needs no limit.
        code = waitForExit();
    }
    pid_ = 0;
    return code;
}

void ServerProcess::kill() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    waitForExit();
    pid_ = 0;
}

int ServerProcess::waitForExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return exitCodeOf(status);
}

std::string ServerProcess::log() const {
    return ReadLog(logPath_);
}

}  // namespace servertest
