/*
 * Runs a program as a child process with empty input and with its output and errors captured in
 * two temporary files. After start, waitFor polls for the end and remembers the exit code, which
 * isRunning and stop build on. The destructor stops the child before it removes the files.
 * runProgram joins these steps for a program that should end by itself.
 */
#include "app/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program that uses it.
extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as empty text, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh empty file for the child's output; its descriptor, or -1.
int makeCaptureFile(std::string& path) {
    // A writable array, since mkstemp puts the chosen name in place of the X's.
    char name[] = "/tmp/brickmoor-child-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) path = name;
    return fd;
}

// Copies this process's variables except those the setup names, then adds the named ones that have
// a value. With A=1 and B=2 here, a setup of A as 5 and B without a value gives the child just
// A=5.
std::vector<std::string> childEnvironment(const ChildProcess::Setup& setup) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool changed = std::any_of(setup.environment.begin(), setup.environment.end(),
                                         [&](const auto& change) { return change.first == name; });
        if (!changed) result.push_back(variable);
    }
    for (const auto& [name, value] : setup.environment)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged until execve. The
// closing null marks the end of the array, as execve requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

bool ChildProcess::start(const Setup& setup, std::string& error) {
    // Checked before the fork so that a missing program gives a readable error and not just exit
    // code 127. The first argument is used as a path, with no search along PATH.
    if (setup.args.empty() || access(setup.args[0].c_str(), X_OK) != 0) {
        error = "cannot run " + (setup.args.empty() ? std::string("nothing") : setup.args[0]);
        return false;
    }
    const int outFd = makeCaptureFile(outputPath_);
    const int errFd = makeCaptureFile(errorPath_);
    if (outFd < 0 || errFd < 0) {
        error = std::string("cannot make capture files: ") + std::strerror(errno);
        return false;
    }
    // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
    std::vector<std::string> args = setup.args;
    std::vector<std::string> environment = childEnvironment(setup);
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(environment);
    const char* workingDir = setup.workingDir.empty() ? nullptr : setup.workingDir.c_str();

    pid_ = fork();
    if (pid_ == 0) {
        // A test killed by its time-out leaves no server behind: the child ends with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_RDONLY);
        // Failures in the child's set-up end it with 126, a failed execve with 127. It leaves by
        // _exit, which does not write out buffered output copied from the parent.
        if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
        if (workingDir && chdir(workingDir) != 0) _exit(126);
        // Clears close-on-exec so the descriptor survives execve; done in the child, it leaves the
        // parent's own flag as it was.
        if (setup.inheritedFd >= 0) fcntl(setup.inheritedFd, F_SETFD, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The child has its own copies, and the parent reads the files by path.
    close(outFd);
    close(errFd);
    if (pid_ < 0) {
        error = std::string("cannot fork: ") + std::strerror(errno);
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess() {
    stop();
    if (!outputPath_.empty()) unlink(outputPath_.c_str());
    if (!errorPath_.empty()) unlink(errorPath_.c_str());
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    // Once the child has been collected its number may go to another process, so the remembered
    // code is returned without asking again.
    if (pid_ <= 0 || exitCode_) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Death by signal is told the way shells do it: SIGKILL, 9, gives 137 and SIGTERM, 15,
            // gives 143.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        // Tested after the first look, so a timeout of 0 still checks once.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::isRunning() {
    return pid_ > 0 && !waitFor(std::chrono::milliseconds(0));
}

void ChildProcess::stop() {
    if (!isRunning()) return;
    kill(pid_, SIGTERM);
    // One second to end in good order, then SIGKILL, which a process cannot catch; the last wait
    // collects the child.
    if (waitFor(std::chrono::seconds(1))) return;
    kill(pid_, SIGKILL);
    waitFor(std::chrono::seconds(10));
}

std::string ChildProcess::output() const {
    return readFile(outputPath_);
}

std::string ChildProcess::errors() const {
    return readFile(errorPath_);
}

ProgramRun runProgram(const ChildProcess::Setup& setup, std::chrono::milliseconds timeout) {
    ChildProcess child;
    std::string error;
    if (!child.start(setup, error)) return {std::nullopt, "", error};
    ProgramRun run;
    // Taken before the stop, so a program that ran out of time has no exit code instead of that of
    // its forced end. The files are read after it, when the child no longer writes.
    run.exitCode = child.waitFor(timeout);
    child.stop();
    run.output = child.output();
    run.errors = child.errors();
    return run;
}

std::pair<std::string, std::optional<std::string>> withoutLeakChecks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    // Later options override earlier ones.
    return {"ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=0"};
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry in PATH stands for the current folder, and the first match wins.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}
