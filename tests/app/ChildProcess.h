// Runs another program for a test: its arguments, working folder and environment changes, its standard
// output and error captured in files. The process is stopped by its id when the object goes, if it has
// not ended by then.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    struct Setup {
        std::vector<std::string> args;  // args[0] is the program's path
        std::string workingDir;         // empty: the test's own
        // Variables set (a value) or removed (none) in the child's copy of the test's environment.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        // A descriptor the child keeps open under the same number, or -1.
        int inheritedFd = -1;
    };

    // Starts the program; false (with `error`) when it could not be started.
    bool start(const Setup& setup, std::string& error);
    ~ChildProcess();
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until the process ends or the time is up; its exit code (128 + signal when killed), or none.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    bool isRunning();
    // SIGTERM, then SIGKILL if it has not ended within a second.
    void stop();

    pid_t pid() const { return pid_; }
    std::string output() const;
    std::string errors() const;

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::string outputPath_;
    std::string errorPath_;
};

// Runs a program to its end (killing it after the timeout) and gives its exit code and output.
struct ProgramRun {
    std::optional<int> exitCode;
    std::string output;
    std::string errors;
};
ProgramRun runProgram(const ChildProcess::Setup& setup, std::chrono::milliseconds timeout);

// The environment change that turns LeakSanitizer off in a child built with it, for runs that open SDL's
// video: D-Bus and the X input-method modules SDL opens keep memory until the process ends, and the
// latter are unloaded by then, so their reports cannot be suppressed by name. The program's own code is
// leak-checked by the in-process tests and the headless runs.
std::pair<std::string, std::optional<std::string>> withoutLeakChecks();

// The full path of a program found on PATH, or empty text.
std::string findOnPath(const std::string& name);
