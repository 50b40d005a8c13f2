#include "server/PrivatePostgres.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "server/ChildLog.h"

namespace servertest {

namespace {

// Trailing newlines and spaces are cut so that the output can serve as the start of a path. Empty
// when the command prints nothing.
std::string commandOutput(const char* command) {
    std::string out;
    if (FILE* pipe = popen(command, "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The folder holding initdb and postgres: pg_config's, else the newest Debian one.
std::string findBinDir() {
    namespace fs = std::filesystem;
    const std::string fromConfig = commandOutput("pg_config --bindir 2>/dev/null");
    if (!fromConfig.empty() && fs::exists(fromConfig + "/initdb") && fs::exists(fromConfig + "/postgres")) {
        return fromConfig;
    }
    std::string newest;
    std::error_code error;
    // With an error code given, a folder that does not exist yields no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string candidate = entry.path().string() + "/bin";
        if (fs::exists(candidate + "/initdb") && candidate > newest) newest = candidate;
    }
    return newest;
}

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Starts a PostgreSQL program in folder, its output appended to folder/log (the name given). When we
// are root it runs as the postgres user (PostgreSQL refuses root). With dieWithUs, the kernel sends
// it SIGINT (fast shutdown) should the test program end without stopping it, say by a crash.
pid_t spawnTool(const std::string& folder, const std::string& logName, std::vector<std::string> argv,
                bool dieWithUs) {
    // Read before the fork, so the child can tell whether its parent died before the death signal
    // was set; in that case no signal would come.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (postgres == nullptr || setgroups(0, nullptr) != 0 || setgid(postgres->pw_gid) != 0 ||
            setuid(postgres->pw_uid) != 0) {
            _exit(126);
        }
    }
    // Set after the change of user, which would clear it.
    if (dieWithUs && (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent)) _exit(126);
    ExecWithLog(folder + "/" + logName, std::move(argv));
}

// Waits for the tool to finish. Only a normal exit with 0 counts, so the 126 and 127 of a child
// that never got to run its program are failures too.
bool runTool(const std::string& folder, std::vector<std::string> argv) {
    const pid_t pid = spawnTool(folder, "tools.log", std::move(argv), false);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string& skipReasonText() {
    static std::string reason;
    return reason;
}

std::unique_ptr<PrivatePostgres>& instance() {
    static std::unique_ptr<PrivatePostgres> shared;
    return shared;
}

// Stops the shared server when the test program ends (gtest tears environments down before exit).
class PostgresTearDown : public ::testing::Environment {
public:
    void TearDown() override { instance().reset(); }
};
// Registered during static initialisation, before the tests run; gtest owns the environment and
// deletes it.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new PostgresTearDown);

struct ConnectionDeleter {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

}  // namespace

PrivatePostgres* PrivatePostgres::shared() {
    // One attempt per program: after a failed start, later calls return null at once and the
    // reason stays readable. The failed object is destroyed on leaving the block, which also
    // removes its scratch folder.
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PrivatePostgres> server(new PrivatePostgres());
        if (server->start(skipReasonText())) {
            instance() = std::move(server);
        }
    }
    return instance().get();
}

const std::string& PrivatePostgres::skipReason() {
    return skipReasonText();
}

bool PrivatePostgres::installed() {
    return !findBinDir().empty();
}

bool PrivatePostgres::start(std::string& error) {
    binDir_ = findBinDir();
    if (binDir_.empty()) {
        error =
            "PostgreSQL server programs (initdb, postgres) are not installed; scripts/setup installs them";
        return false;
    }
    if (geteuid() == 0 && getpwnam("postgres") == nullptr) {
        error = "running as root and there is no postgres user to run PostgreSQL as";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "brickmoor-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a scratch folder for PostgreSQL";
        return false;
    }
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            error = "cannot hand the scratch folder to the postgres user";
            return false;
        }
    }
    port_ = freePort();
    const std::string data = folder_ + "/data";
    if (!runTool(folder_, {binDir_ + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "--no-sync",
                           "-E", "UTF8", "--locale=C"})) {
        error = "initdb failed: " + ReadLog(folder_ + "/tools.log");
        return false;
    }
    return launch(error);
}

bool PrivatePostgres::launch(std::string& error) {
    serverPid_ = spawnTool(folder_, "server.log",
                           {binDir_ + "/postgres", "-D", folder_ + "/data", "-p", std::to_string(port_), "-k",
                            folder_, "-c", "listen_addresses=127.0.0.1", "-c", "max_connections=200"},
                           true);
    const std::string ping =
        "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=postgres";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PQping(ping.c_str()) != PQPING_OK) {
        int status = 0;
        if (waitpid(serverPid_, &status, WNOHANG) == serverPid_ ||
            std::chrono::steady_clock::now() > deadline) {
            serverPid_ = 0;
            error = "PostgreSQL did not start: " + ReadLog(folder_ + "/server.log");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

PrivatePostgres::~PrivatePostgres() {
    stop();
}

void PrivatePostgres::stopServer() {
    if (serverPid_ != 0) {
        kill(serverPid_, SIGINT);
        waitpid(serverPid_, nullptr, 0);
        serverPid_ = 0;
    }
}

void PrivatePostgres::stop() {
    stopServer();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

std::string PrivatePostgres::urlFor(const std::string& database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PrivatePostgres::createDatabase() {
    const std::string name = "brickmoor_test_" + std::to_string(++databases_);
    // Connects to the "postgres" database, which initdb creates. If the connection fails, the
    // command does not succeed either, and the caller gets an empty string.
    std::unique_ptr<PGconn, ConnectionDeleter> admin(PQconnectdb(urlFor("postgres").c_str()));
    PGresult* result = PQexec(admin.get(), ("CREATE DATABASE " + name).c_str());
    const bool created = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return created ? urlFor(name) : std::string();
}

bool PrivatePostgres::dropDatabase(const std::string& url) {
    // The name is what follows the last slash, as urlFor builds it: a URL ending in
    // "/brickmoor_test_3" gives "brickmoor_test_3".
    const std::string name = url.substr(url.rfind('/') + 1);
    // PostgreSQL refuses to drop the database a session is connected to, so the command goes
    // through "postgres".
    std::unique_ptr<PGconn, ConnectionDeleter> admin(PQconnectdb(urlFor("postgres").c_str()));
    PGresult* result = PQexec(admin.get(), ("DROP DATABASE " + name + " WITH (FORCE)").c_str());
    const bool dropped = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return dropped;
}

std::optional<std::string> PrivatePostgres::query(const std::string& url, const std::string& sql) {
    std::unique_ptr<PGconn, ConnectionDeleter> connection(PQconnectdb(url.c_str()));
    PGresult* result = PQexec(connection.get(), sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::optional<std::string> value;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        value = PQntuples(result) > 0 && PQnfields(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    return value;
}

bool PrivatePostgres::restart() {
    stopServer();
    std::string error;
    if (launch(error)) return true;
    ADD_FAILURE() << error;
    return false;
}

std::vector<pid_t> PrivatePostgres::processes() const {
    std::vector<pid_t> found = {serverPid_};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (command) state ppid ...": the command may hold spaces, so read after its last ')'.
        const std::string stat = ReadLog(entry.path().string() + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == serverPid_)
            found.push_back(std::stoi(name));
    }
    return found;
}

void PrivatePostgres::freeze() {
    // The postmaster first, so that it starts no new process meanwhile.
    for (const pid_t pid : processes())
        kill(pid, SIGSTOP);
}

void PrivatePostgres::thaw() {
    for (const pid_t pid : processes())
        kill(pid, SIGCONT);
}

}  // namespace servertest
