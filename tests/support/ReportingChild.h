// A forked child that reports fixed-size records on a pipe until the parent kills it with SIGKILL:
// the crash tests kill it at a random moment, then check what the store kept against the reports.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

template <class Report>
class ReportingChild {
    static_assert(std::is_trivially_copyable_v<Report>);
    // Smaller than PIPE_BUF, so every report reaches the pipe whole.
    static_assert(sizeof(Report) <= 512);

public:
    ReportingChild() = default;
    ReportingChild(const ReportingChild&) = delete;
    ReportingChild& operator=(const ReportingChild&) = delete;
    ~ReportingChild() {
        if (child_ > 0) kill();
        if (readFd_ >= 0) ::close(readFd_);
    }

    // Forks; the child runs `play` with the pipe's write end and must end with _exit. False when the
    // pipe or the fork failed.
    template <class Play>
    bool start(Play&& play) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(fds[0]);
            play(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        readFd_ = fds[0];
        return child_ > 0;
    }

    // The next report within the timeout; false when none came.
    bool awaitReport(Report& report, int timeoutMs) {
        pollfd wait{readFd_, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) != 1) return false;
        return ::read(readFd_, &report, sizeof report) == sizeof report;
    }

    // Kills the child and reaps it; false when either failed.
    bool kill() {
        const bool killed = ::kill(child_, SIGKILL) == 0;
        int status = 0;
        const bool reaped = ::waitpid(child_, &status, 0) == child_;
        child_ = -1;
        return killed && reaped;
    }

    // After kill: the last report still in the pipe, else `last`.
    Report drainReports(Report last) {
        Report value{};
        ssize_t got = 0;
        while ((got = ::read(readFd_, &value, sizeof value)) == sizeof value)
            last = value;
        EXPECT_EQ(got, 0) << "a report was cut: " << got;
        return last;
    }

private:
    pid_t child_ = -1;
    int readFd_ = -1;
};
