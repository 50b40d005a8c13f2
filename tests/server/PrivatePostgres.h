// A private PostgreSQL server for the tests of one test program: initdb and the server itself in a
// scratch folder on a free loopback port (as the postgres user when the tests run as root), started on
// first use, stopped by its process id and removed when the program ends (and stopped by the kernel
// should the program crash). Each test takes a fresh database of its own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace servertest {

class PrivatePostgres {
public:
    // The running server, or null when it cannot run here (the reason is in skipReason()).
    static PrivatePostgres* shared();
    static const std::string& skipReason();
    // Whether initdb and postgres are here at all: when they are, a server that does not start is a
    // failure, not a reason to skip.
    static bool installed();

    // A new empty database; its libpq URL.
    std::string createDatabase();
    // Drops a database, closing every connection to it.
    bool dropDatabase(const std::string& url);
    // Runs one statement on a database; the first column of its first row (empty when it returns no
    // rows), or nothing when it fails.
    std::optional<std::string> query(const std::string& url, const std::string& sql);

    // Stops the server (fast shutdown, closing every connection) and starts it again on the same
    // port and data.
    bool restart();
    // Stops every process of the server (SIGSTOP), as a database host that hangs looks from outside,
    // and resumes them.
    void freeze();
    void thaw();

    ~PrivatePostgres();

private:
    PrivatePostgres() = default;
    bool start(std::string& error);
    // Starts the server on the initialised data folder and waits until it answers.
    bool launch(std::string& error);
    void stop();
    void stopServer();
    // The server and its children, postmaster first.
    std::vector<pid_t> processes() const;
    std::string urlFor(const std::string& database) const;

    std::string binDir_;
    std::string folder_;
    int port_ = 0;
    pid_t serverPid_ = 0;
    int databases_ = 0;
};

}  // namespace servertest
