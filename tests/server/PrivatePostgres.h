// A private PostgreSQL server for the tests of one test program: initdb and the server itself in a
// scratch folder on a free loopback port (as the postgres user when the tests run as root), started on
// first use, stopped by its process id and removed when the program ends (and stopped by the kernel
// should the program crash). Each test takes a fresh database of its own.
#pragma once

#include <sys/types.h>

#include <string>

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

    ~PrivatePostgres();

private:
    PrivatePostgres() = default;
    bool start(std::string& error);
    void stop();
    std::string urlFor(const std::string& database) const;

    std::string binDir_;
    std::string folder_;
    int port_ = 0;
    pid_t serverPid_ = 0;
    int databases_ = 0;
};

}  // namespace servertest
