// Load generator for the game server: concurrent clients posting backups (and asking the time) for a
// fixed time against the real program on SQLite and, when given a database, on PostgreSQL, beside a
// cpp-httplib handler on the same thread pool that answers without storing: the limit of this
// machine. Uploads are also set beside the disk's own limit: a bare loop appending the bytes of the
// SQLite store's group commits in the same round, in groups of the same size, each synced. Prints
// throughput and the median and 99th-percentile latency of each.
//   usage: brickmoor-server-load [--seconds S] [--clients N] [--size BYTES] [--rounds N] [--postgresql URL]
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/BackupRequests.h"
#include "server/ListeningSocket.h"
#include "server/ScratchFolder.h"
#include "server/ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    double seconds = 3;
    int clients = 64;
    std::size_t size = 20 * 1024;
    int rounds = 3;
    std::string postgresqlUrl;
};

struct Figures {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long errors = 0;
};

double percentile(std::vector<double>& sorted, std::size_t percent) {
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
}

// A backup as the game sends it: base64-like cipher text, URL-encoded ('+' and '=' escaped).
std::string backupBody(const std::string& userId, std::size_t size, unsigned seed) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(seed);
    std::string body = "userId=" + userId + "&userData1=";
    for (std::size_t i = 0; i < size; ++i) {
        const char c = kAlphabet[random() % 64];
        if (c == '+') {
            body += "%2b";
        } else {
            body += c;
        }
    }
    return body + "%3d";
}

// Runs clients against port for warm-up plus the measured time; post: backups, else GET /time/.
Figures drive(int port, bool post, const Settings& settings, unsigned round) {
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(settings.clients));
    std::vector<long> errors(static_cast<std::size_t>(settings.clients), 0);
    std::vector<std::thread> clients;
    for (int index = 0; index < settings.clients; ++index) {
        clients.emplace_back([&, index] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            // One id per upload, as players each upload once in five minutes.
            std::uint64_t sequence = 0;
            const std::string body =
                backupBody("0", settings.size, round * 1000u + static_cast<unsigned>(index));
            const std::string data = body.substr(body.find('&'));
            while (!stop) {
                const std::string userId = std::to_string(
                    round * 100000000ull + static_cast<std::uint64_t>(index) * 1000000ull + sequence++);
                const auto started = Clock::now();
                const auto answer = post ? client.Post("/info/set", "userId=" + userId + data,
                                                       "application/x-www-form-urlencoded")
                                         : client.Get("/time/");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                if (!measuring) continue;
                if (!answer || answer->status != 200) {
                    ++errors[static_cast<std::size_t>(index)];
                } else {
                    latencies[static_cast<std::size_t>(index)].push_back(ms);
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    measuring = true;
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.seconds));
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    stop = true;
    for (std::thread& client : clients)
        client.join();

    std::vector<double> all;
    Figures figures;
    for (std::size_t i = 0; i < latencies.size(); ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        figures.errors += errors[i];
    }
    std::sort(all.begin(), all.end());
    figures.perSecond = static_cast<double>(all.size()) / elapsed;
    figures.p50Ms = percentile(all, 50);
    figures.p99Ms = percentile(all, 99);
    return figures;
}

// The SQLite store's group commits, from its counters in /metrics.
struct GroupCommits {
    double syncs = 0;
    double uploads = 0;
    double bytes = 0;

    static GroupCommits read(int port) {
        httplib::Client client("127.0.0.1", port);
        const auto answer = client.Get("/metrics");
        GroupCommits read;
        if (!answer || answer->status != 200) return read;
        const auto counter = [&](const std::string& name) {
            const std::size_t at = answer->body.find("\n" + name + " ");
            return at == std::string::npos ? 0 : std::atof(answer->body.c_str() + at + name.size() + 2);
        };
        read.syncs = counter("brickmoor_sqlite_log_syncs_total");
        read.uploads = counter("brickmoor_sqlite_log_synced_uploads_total");
        read.bytes = counter("brickmoor_sqlite_log_synced_bytes_total");
        return read;
    }
    GroupCommits since(const GroupCommits& before) const {
        return {syncs - before.syncs, uploads - before.uploads, bytes - before.bytes};
    }
};

// The disk's own limit for the store's pattern: groups of the same bytes appended to a file beside
// the database and synced one after the other, with nothing else in the way. The file is reused
// from its start once full, as the log is once checkpointed, and written through once before, so
// that the loop overwrites blocks as the log does after its first round.
class DiskReference {
public:
    explicit DiskReference(const std::string& path) : path_(path) {
        file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(1 << 20, 'x');
        bool written = file_ >= 0;
        for (std::size_t offset = 0; written && offset < kFileBytes; offset += block.size())
            written = ::pwrite(file_, block.data(), block.size(), static_cast<off_t>(offset)) ==
                      static_cast<ssize_t>(block.size());
        if (written && ::fsync(file_) == 0) return;
        if (file_ >= 0) ::close(file_);
        file_ = -1;
    }
    ~DiskReference() {
        if (file_ >= 0) ::close(file_);
        ::unlink(path_.c_str());
    }
    bool usable() const { return file_ >= 0; }

    // Appends groups of groupBytes for the given time; the latency is that of one group's write and
    // sync, and each group counts as uploadsPerGroup uploads.
    Figures measure(std::size_t groupBytes, double uploadsPerGroup, double seconds) {
        Figures figures;
        if (groupBytes == 0 || groupBytes > kFileBytes) return figures;
        const std::string group(groupBytes, 'g');
        std::vector<double> latencies;
        std::size_t offset = 0;
        const auto started = Clock::now();
        const auto end = started + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (offset + groupBytes > kFileBytes) offset = 0;
            const auto groupStarted = Clock::now();
            if (::pwrite(file_, group.data(), groupBytes, static_cast<off_t>(offset)) !=
                    static_cast<ssize_t>(groupBytes) ||
                ::fdatasync(file_) != 0) {
                ++figures.errors;
                break;
            }
            offset += groupBytes;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - groupStarted).count());
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        std::sort(latencies.begin(), latencies.end());
        figures.perSecond = static_cast<double>(latencies.size()) * uploadsPerGroup / elapsed;
        figures.p50Ms = percentile(latencies, 50);
        figures.p99Ms = percentile(latencies, 99);
        return figures;
    }

private:
    static constexpr std::size_t kFileBytes = 64u << 20;
    std::string path_;
    int file_ = -1;
};

// The limit: cpp-httplib on the same pool size, keep-alive and listening settings, reading the body
// and answering at once.
class NoopServer {
public:
    NoopServer() {
        http_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        http_.set_payload_max_length(gameserver::kMaxBodyBytes);
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive_max_count(1000);
        http_.set_keep_alive_timeout(2);
        http_.Get("/time/", [](const httplib::Request&, httplib::Response& res) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            res.set_content(std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()),
                            "text/plain; charset=utf-8");
        });
        http_.Post("/info/set",
                   [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
                       std::string body;
                       reader([&](const char* data, std::size_t length) {
                           body.append(data, length);
                           return true;
                       });
                       res.set_content("stored 1\n", "text/plain; charset=utf-8");
                   });
        port_ = gameserver::bindListeningSocket(http_, "127.0.0.1", 0);
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~NoopServer() {
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
};

bool parse(int argc, char** argv, Settings& settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") {
            settings.seconds = std::atof(argv[i + 1]);
        } else if (flag == "--clients") {
            settings.clients = std::atoi(argv[i + 1]);
        } else if (flag == "--size") {
            settings.size = static_cast<std::size_t>(std::atol(argv[i + 1]));
        } else if (flag == "--rounds") {
            settings.rounds = std::atoi(argv[i + 1]);
        } else if (flag == "--postgresql") {
            settings.postgresqlUrl = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && settings.seconds > 0 && settings.clients > 0 && settings.size > 0 &&
           settings.rounds > 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Target {
    std::string name;
    int port;
    bool sqlite;
};

// The medians over the rounds of one target's figures, and of its ratios to those of a reference.
void printRow(const std::string& name, const char* request, const std::vector<Figures>& rounds,
              const std::vector<const std::vector<Figures>*>& references) {
    std::vector<double> perSecond, p50, p99;
    std::vector<std::vector<double>> ratios(references.size());
    long errors = 0;
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        const Figures& got = rounds[round];
        perSecond.push_back(got.perSecond);
        p50.push_back(got.p50Ms);
        p99.push_back(got.p99Ms);
        errors += got.errors;
        for (std::size_t i = 0; i < references.size(); ++i) {
            const double reference = (*references[i])[round].perSecond;
            ratios[i].push_back(reference > 0 ? got.perSecond / reference : 0);
        }
    }
    std::printf("%-26s %-14s %10.0f %9.2f %9.2f %7ld", name.c_str(), request, median(perSecond), median(p50),
                median(p99), errors);
    for (const std::vector<double>& ratio : ratios)
        std::printf(" %7.2fx", median(ratio));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: brickmoor-server-load [--seconds S] [--clients N] [--size BYTES] [--rounds N] "
                     "[--postgresql URL]\n");
        return 2;
    }
    servertest::ScratchFolder scratch;
    NoopServer noop;
    std::vector<Target> targets = {{"no-op cpp-httplib handler", noop.port(), false}};
    std::vector<std::unique_ptr<servertest::ServerProcess>> servers;
    std::vector<std::pair<std::string, std::string>> stores = {
        {"server, SQLite", "sqlite:" + scratch.file("load.sqlite")}};
    if (!settings.postgresqlUrl.empty()) stores.emplace_back("server, PostgreSQL", settings.postgresqlUrl);
    for (const auto& [name, url] : stores) {
        const std::string log = scratch.file("server-" + std::to_string(servers.size()) + ".log");
        servers.push_back(servertest::ServerProcess::start({"--db", url}, log));
        if (!servers.back()) {
            std::fprintf(stderr, "the server did not start on %s\n", name.c_str());
            return 1;
        }
        targets.push_back({name, servers.back()->port(), targets.size() == 1});
    }
    DiskReference disk(scratch.file("disk-reference"));
    if (!disk.usable()) {
        std::fprintf(stderr, "cannot write the disk reference's file in %s\n", scratch.path().c_str());
        return 1;
    }

    std::printf(
        "%d clients, %zu-byte backups; %d rounds of %.1f s per target (after 0.5 s of warm-up each),\n"
        "the targets taking turns so that each is compared with the limit measured just before it\n",
        settings.clients, settings.size, settings.rounds, settings.seconds);
    // figures[request][target][round]; request 0 is the upload, 1 the time.
    std::vector<std::vector<std::vector<Figures>>> figures(2,
                                                           std::vector<std::vector<Figures>>(targets.size()));
    std::vector<Figures> diskFigures;
    GroupCommits groups;
    unsigned drives = 0;
    for (int round = 0; round < settings.rounds; ++round) {
        for (int request = 0; request < 2; ++request) {
            for (std::size_t target = 0; target < targets.size(); ++target) {
                const bool measureDisk = request == 0 && targets[target].sqlite;
                const GroupCommits before =
                    measureDisk ? GroupCommits::read(targets[target].port) : GroupCommits{};
                figures[request][target].push_back(
                    drive(targets[target].port, request == 0, settings, ++drives));
                if (!measureDisk) continue;
                const GroupCommits committed = GroupCommits::read(targets[target].port).since(before);
                if (committed.syncs <= 0) {
                    std::fprintf(stderr, "the SQLite store reported no group commits\n");
                    return 1;
                }
                diskFigures.push_back(
                    disk.measure(static_cast<std::size_t>(committed.bytes / committed.syncs),
                                 committed.uploads / committed.syncs, settings.seconds));
                groups.syncs += committed.syncs;
                groups.uploads += committed.uploads;
                groups.bytes += committed.bytes;
            }
        }
    }

    std::printf(
        "disk reference: a bare loop appending the SQLite store's group commits of the same round\n"
        "(on average %.1f uploads, %.0f bytes of log each) to a file beside its database, each synced;\n"
        "its latency is that of one group's write and sync\n",
        groups.uploads / groups.syncs, groups.bytes / groups.syncs);
    std::printf("%-26s %-14s %10s %9s %9s %7s %8s %8s\n", "target", "request", "per second", "p50 ms",
                "p99 ms", "errors", "vs limit", "vs disk");
    for (int request = 0; request < 2; ++request) {
        const char* name = request == 0 ? "POST /info/set" : "GET /time/";
        std::vector<const std::vector<Figures>*> references = {&figures[request][0]};
        if (request == 0) references.push_back(&diskFigures);
        for (std::size_t target = 0; target < targets.size(); ++target)
            printRow(targets[target].name, name, figures[request][target], references);
        if (request == 0) printRow("disk reference", name, diskFigures, {&figures[request][0], &diskFigures});
    }
    std::printf("(medians over the rounds; errors summed)\n");
    return 0;
}
