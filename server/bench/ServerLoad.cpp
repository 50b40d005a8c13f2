// Load generator for the game server: concurrent clients posting backups (and asking the time) for a
// fixed time against the real program on SQLite and, when given a database, on PostgreSQL. Beside
// them, by choice of runs: the limit of this machine (the server's HTTP layer answering at once
// without storing, and a bare loop appending and syncing the bytes of the SQLite store's group
// commits); the server's figures again while idle keep-alive connections or slow clients hold
// connections of their own; and the server's memory under an attack mix. Prints throughput and the
// median and 99th-percentile latency of each.
//   usage: brickmoor-server-load [--runs limit,idle,slow,attack|all] [--seconds S] [--clients N]
//                                [--size BYTES] [--rounds N] [--attack-seconds S] [--postgresql URL]
#include <fcntl.h>
#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/BackupRequests.h"
#include "server/ScratchFolder.h"
#include "server/ServerProcess.h"
#include "server/bench/Disturbance.h"
#include "server/bench/NoopServer.h"

namespace {

using Clock = std::chrono::steady_clock;

using serverload::Disturbance;
using serverload::DisturbanceKind;
using serverload::DisturbanceMix;

// limit: the no-op server and the disk beside the server; idle, slow: the server with that
// disturbance beside it undisturbed; attack: the server's memory under the attack mix.
enum class Run { Limit, Idle, Slow, Attack };

struct Settings {
    std::set<Run> runs = {Run::Limit};
    double seconds = 3;
    int clients = 64;
    std::size_t size = 20 * 1024;
    int rounds = 3;
    // Past the server's request deadline, so that the slow clients are seen cut off by it.
    double attackSeconds = 25;
    std::string postgresqlUrl;
};

// idle keep-alive, slow trickle, oversized body, chunked body, endless header
constexpr DisturbanceMix kIdleMix = {1000, 0, 0, 0, 0};
constexpr DisturbanceMix kSlowMix = {0, 200, 0, 0, 0};
constexpr DisturbanceMix kAttackMix = {1000, 200, 16, 16, 16};
// The server's memory goal under the attack mix.
constexpr double kMemoryGoalMb = 200;

// The outcome of one drive. Failed requests appear in errors alone and are left out of the rate
// and the percentiles, so a target that fails fast does not look quick.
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
    // A fixed seed gives the same text on each run, so runs can be compared.
    std::mt19937 random(seed);
    std::string body = "userId=" + userId + "&userData1=";
    for (std::size_t i = 0; i < size; ++i) {
        // The modulus keeps the index within 0 to 63, short of the array's terminating zero.
        const char c = kAlphabet[random() % 64];
        if (c == '+') {
            // A bare '+' in a form body decodes to a space, which would change the text.
            body += "%2b";
        } else {
            body += c;
        }
    }
    return body + "%3d";
}

// Runs clients against port for warm-up plus the measured seconds; post: backups, else GET /time/.
Figures drive(int port, bool post, const Settings& settings, double seconds, unsigned round) {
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
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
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

constexpr const char* kUsage =
    "usage: brickmoor-server-load [--runs limit,idle,slow,attack|all] [--seconds S] [--clients N]\n"
    "                             [--size BYTES] [--rounds N] [--attack-seconds S] [--postgresql URL]\n";

bool parseRuns(const std::string& list, std::set<Run>& runs) {
    runs.clear();
    std::istringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        if (name == "limit") {
            runs.insert(Run::Limit);
        } else if (name == "idle") {
            runs.insert(Run::Idle);
        } else if (name == "slow") {
            runs.insert(Run::Slow);
        } else if (name == "attack") {
            runs.insert(Run::Attack);
        } else if (name == "all") {
            runs = {Run::Limit, Run::Idle, Run::Slow, Run::Attack};
        } else {
            return false;
        }
    }
    return !runs.empty();
}

bool parse(int argc, char** argv, Settings& settings) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs") {
            if (!parseRuns(argv[i + 1], settings.runs)) return false;
        } else if (flag == "--seconds") {
            settings.seconds = std::atof(argv[i + 1]);
        } else if (flag == "--clients") {
            settings.clients = std::atoi(argv[i + 1]);
        } else if (flag == "--size") {
            settings.size = static_cast<std::size_t>(std::atol(argv[i + 1]));
        } else if (flag == "--rounds") {
            settings.rounds = std::atoi(argv[i + 1]);
        } else if (flag == "--attack-seconds") {
            settings.attackSeconds = std::atof(argv[i + 1]);
        } else if (flag == "--postgresql") {
            settings.postgresqlUrl = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && settings.seconds > 0 && settings.clients > 0 && settings.size > 0 &&
           settings.rounds > 0 && settings.attackSeconds > 0;
}

int clientsIn(const DisturbanceMix& mix) {
    int clients = 0;
    for (const int count : mix)
        clients += count;
    return clients;
}

// Raises the open-file limit to the hard limit (the servers started from here inherit it); false,
// saying so, when that is still below what the chosen runs' connections need.
bool raiseOpenFileLimit(const Settings& settings) {
    int disturbing = 0;
    if (settings.runs.count(Run::Idle)) disturbing = std::max(disturbing, clientsIn(kIdleMix));
    if (settings.runs.count(Run::Slow)) disturbing = std::max(disturbing, clientsIn(kSlowMix));
    if (settings.runs.count(Run::Attack)) disturbing = std::max(disturbing, clientsIn(kAttackMix));
    // The measured clients, the disturbing ones, and room for this program's own files.
    const rlim_t needed = static_cast<rlim_t>(settings.clients + disturbing + 64);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= needed) return true;
    std::fprintf(stderr,
                 "the open-file limit is %llu (hard %llu), below the %llu these runs need: raise the hard "
                 "limit (ulimit -Hn) or choose other runs\n",
                 static_cast<unsigned long long>(limit.rlim_cur),
                 static_cast<unsigned long long>(limit.rlim_max), static_cast<unsigned long long>(needed));
    return false;
}

// Takes a copy, so the caller's order survives the sort. An even count yields the upper middle
// value: 3 for 1, 2, 3, 4.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Target {
    std::string name;
    int port;
    bool sqlite;
};

// One target's figures under one disturbance, by round, and the fewest disturbing clients
// connected at once in any round.
struct Disturbed {
    std::vector<Figures> rounds;
    int fewestConnected = INT_MAX;
};

struct DisturbedRun {
    Run run;
    const char* name;
    DisturbanceMix mix;
    DisturbanceKind kind;  // whose connections are counted
};

constexpr DisturbedRun kDisturbedRuns[] = {
    {Run::Idle, "1000 idle", kIdleMix, DisturbanceKind::Idle},
    {Run::Slow, "200 slow", kSlowMix, DisturbanceKind::Slow},
};

// The medians over the rounds of one target's figures, and of its ratios to those of a reference in
// the same round; suffix ends the line.
void printRow(const std::string& name, const char* request, const std::vector<Figures>& rounds,
              const std::vector<const std::vector<Figures>*>& references, const std::string& suffix = "") {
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
    std::printf("%-30s %-14s %10.0f %9.2f %9.2f %7ld", name.c_str(), request, median(perSecond), median(p50),
                median(p99), errors);
    for (const std::vector<double>& ratio : ratios)
        std::printf(" %7.2fx", median(ratio));
    std::printf("%s\n", suffix.c_str());
}

const char* requestName(int request) {
    return request == 0 ? "POST /info/set" : "GET /time/";
}

// VmRSS and VmHWM (its peak) of a process, in MB; 0 when unreadable.
struct Memory {
    double rssMb = 0;
    double peakMb = 0;

    static Memory of(pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        Memory memory;
        for (std::string line; std::getline(status, line);) {
            const double mb = std::atof(line.c_str() + line.find(':') + 1) / 1024;
            if (line.rfind("VmRSS:", 0) == 0) memory.rssMb = mb;
            if (line.rfind("VmHWM:", 0) == 0) memory.peakMb = mb;
        }
        return memory;
    }
};

// A server of its own on SQLite under the attack mix while the clients upload; prints its memory,
// the uploads meanwhile and what the attackers were answered. False when the server did not start.
bool runAttack(const Settings& settings, const servertest::ScratchFolder& scratch, unsigned round) {
    const auto server = servertest::ServerProcess::start({"--db", "sqlite:" + scratch.file("attack.sqlite")},
                                                         scratch.file("attack.log"));
    if (!server) {
        std::fprintf(stderr, "the server for the attack run did not start\n");
        return false;
    }
    const Memory started = Memory::of(server->pid());
    Disturbance attack(server->port(), kAttackMix);
    attack.waitUntilConnected();
    const Figures uploads = drive(server->port(), true, settings, settings.attackSeconds, round);
    const Memory attacked = Memory::of(server->pid());
    const int fewestIdle = attack.fewestConnected(DisturbanceKind::Idle);
    const int fewestSlow = attack.fewestConnected(DisturbanceKind::Slow);
    attack.stop();

    std::printf(
        "\nattack mix, on a server of its own (SQLite), for %.1f s while the %d clients upload:\n"
        "%d idle keep-alive and %d slow connections (never fewer than %d and %d connected), and %d\n"
        "clients each sending oversized declared bodies, chunked bodies to /time/ and endless headers\n",
        settings.attackSeconds, settings.clients, kAttackMix[0], kAttackMix[1], fewestIdle, fewestSlow,
        kAttackMix[2]);
    std::printf("server memory: VmRSS %.1f MB at start, %.1f MB at the end; VmHWM (peak) %.1f MB: %s\n",
                started.rssMb, attacked.rssMb, attacked.peakMb,
                attacked.peakMb > 0 && attacked.peakMb < kMemoryGoalMb ? "under the 200 MB goal"
                                                                       : "NOT under the 200 MB goal");
    std::printf("uploads meanwhile: %.0f per second, p50 %.2f ms, p99 %.2f ms, %ld errors\n",
                uploads.perSecond, uploads.p50Ms, uploads.p99Ms, uploads.errors);
    std::printf("answers (status x count; 0: closed without one):\n");
    for (std::size_t kind = 0; kind < serverload::kDisturbanceKinds; ++kind) {
        const auto which = static_cast<DisturbanceKind>(kind);
        std::printf("  %-24s", serverload::describe(which));
        if (attack.answers(which).empty()) std::printf(" none yet");
        for (const auto& [status, count] : attack.answers(which))
            std::printf(" %d x %ld", status, count);
        std::printf("\n");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!raiseOpenFileLimit(settings)) return 1;
    const bool limit = settings.runs.count(Run::Limit) > 0;
    std::vector<const DisturbedRun*> disturbedRuns;
    for (const DisturbedRun& run : kDisturbedRuns)
        if (settings.runs.count(run.run)) disturbedRuns.push_back(&run);

    servertest::ScratchFolder scratch;
    std::optional<serverload::NoopServer> noop;
    if (limit) {
        noop.emplace();
        if (noop->port() < 0) {
            std::fprintf(stderr, "the no-op server could not listen\n");
            return 1;
        }
    }
    std::vector<Target> targets;
    std::vector<std::unique_ptr<servertest::ServerProcess>> servers;
    std::vector<std::pair<std::string, std::string>> stores = {
        {"server, SQLite", "sqlite:" + scratch.file("load.sqlite")}};
    if (!settings.postgresqlUrl.empty()) stores.emplace_back("server, PostgreSQL", settings.postgresqlUrl);
    // The attack run starts a server of its own; the others share these.
    const bool measured = limit || !disturbedRuns.empty();
    if (!measured) stores.clear();
    for (const auto& [name, url] : stores) {
        const std::string log = scratch.file("server-" + std::to_string(servers.size()) + ".log");
        servers.push_back(servertest::ServerProcess::start({"--db", url}, log));
        if (!servers.back()) {
            std::fprintf(stderr, "the server did not start on %s\n", name.c_str());
            return 1;
        }
        targets.push_back({name, servers.back()->port(), targets.empty()});
    }
    std::optional<DiskReference> disk;
    if (limit) {
        disk.emplace(scratch.file("disk-reference"));
        if (!disk->usable()) {
            std::fprintf(stderr, "cannot write the disk reference's file in %s\n", scratch.path().c_str());
            return 1;
        }
    }

    if (measured)
        std::printf(
            "%d clients, %zu-byte backups; %d rounds of %.1f s per target (after 0.5 s of warm-up each),\n"
            "the targets taking turns so that each is compared with references measured in the same round\n",
            settings.clients, settings.size, settings.rounds, settings.seconds);
    // By request (0 the upload, 1 the time), then target, then round.
    std::vector<std::vector<Figures>> limitFigures(2);
    std::vector<std::vector<std::vector<Figures>>> figures(2,
                                                           std::vector<std::vector<Figures>>(targets.size()));
    std::vector<std::vector<std::vector<Disturbed>>> disturbed(
        2, std::vector<std::vector<Disturbed>>(targets.size(), std::vector<Disturbed>(disturbedRuns.size())));
    std::vector<Figures> diskFigures;
    GroupCommits groups;
    unsigned drives = 0;
    for (int round = 0; measured && round < settings.rounds; ++round) {
        for (int request = 0; request < 2; ++request) {
            const bool post = request == 0;
            if (limit)
                limitFigures[request].push_back(
                    drive(noop->port(), post, settings, settings.seconds, ++drives));
            for (std::size_t target = 0; target < targets.size(); ++target) {
                const int port = targets[target].port;
                // The undisturbed drive (0) and the disturbed ones (1 on) take turns at going first, as
                // a store slows down as it fills.
                const std::size_t variants = disturbedRuns.size() + 1;
                for (std::size_t turn = 0; turn < variants; ++turn) {
                    const std::size_t variant = (turn + static_cast<std::size_t>(round)) % variants;
                    if (variant > 0) {
                        const DisturbedRun& run = *disturbedRuns[variant - 1];
                        Disturbance disturbance(port, run.mix);
                        disturbance.waitUntilConnected();
                        Disturbed& into = disturbed[request][target][variant - 1];
                        into.rounds.push_back(drive(port, post, settings, settings.seconds, ++drives));
                        into.fewestConnected =
                            std::min(into.fewestConnected, disturbance.fewestConnected(run.kind));
                        continue;
                    }
                    const bool measureDisk = limit && post && targets[target].sqlite;
                    const GroupCommits before = measureDisk ? GroupCommits::read(port) : GroupCommits{};
                    figures[request][target].push_back(
                        drive(port, post, settings, settings.seconds, ++drives));
                    if (!measureDisk) continue;
                    const GroupCommits committed = GroupCommits::read(port).since(before);
                    if (committed.syncs <= 0) {
                        std::fprintf(stderr, "the SQLite store reported no group commits\n");
                        return 1;
                    }
                    diskFigures.push_back(
                        disk->measure(static_cast<std::size_t>(committed.bytes / committed.syncs),
                                      committed.uploads / committed.syncs, settings.seconds));
                    groups.syncs += committed.syncs;
                    groups.uploads += committed.uploads;
                    groups.bytes += committed.bytes;
                }
            }
        }
    }

    if (limit) {
        std::printf(
            "\nthe limit: the server's HTTP layer answering at once without storing (the no-op server), and\n"
            "a bare loop appending the SQLite store's group commits of the same round (on average %.1f\n"
            "uploads, %.0f bytes of log each) to a file beside its database, each synced (the disk; its\n"
            "latency is that of one group's write and sync)\n",
            groups.uploads / groups.syncs, groups.bytes / groups.syncs);
        std::printf("%-30s %-14s %10s %9s %9s %7s %8s %8s\n", "target", "request", "per second", "p50 ms",
                    "p99 ms", "errors", "vs limit", "vs disk");
        for (int request = 0; request < 2; ++request) {
            std::vector<const std::vector<Figures>*> references = {&limitFigures[request]};
            if (request == 0) references.push_back(&diskFigures);
            printRow("no-op server", requestName(request), limitFigures[request], references);
            for (std::size_t target = 0; target < targets.size(); ++target)
                printRow(targets[target].name, requestName(request), figures[request][target], references);
            if (request == 0) printRow("disk reference", requestName(request), diskFigures, references);
        }
    }
    if (!disturbedRuns.empty()) {
        std::printf(
            "\nthe server with disturbing clients connected from addresses of their own (idle: each asked "
            "the\n"
            "time once and holds its connection; slow: each trickles an upload a byte a second; both "
            "connect\n"
            "again whenever the server closes them), beside it undisturbed in the same round (goal: 0.80x);\n"
            "connected: the fewest of them connected at once while measuring\n");
        std::printf("%-30s %-14s %10s %9s %9s %7s %8s %10s\n", "target", "request", "per second", "p50 ms",
                    "p99 ms", "errors", "vs undis.", "connected");
        for (int request = 0; request < 2; ++request) {
            for (std::size_t target = 0; target < targets.size(); ++target) {
                printRow(targets[target].name, requestName(request), figures[request][target], {});
                for (std::size_t run = 0; run < disturbedRuns.size(); ++run) {
                    const Disturbed& got = disturbed[request][target][run];
                    printRow(targets[target].name + " + " + disturbedRuns[run]->name, requestName(request),
                             got.rounds, {&figures[request][target]},
                             " " + std::to_string(got.fewestConnected) + "/" +
                                 std::to_string(clientsIn(disturbedRuns[run]->mix)));
                }
            }
        }
    }
    if (measured) std::printf("(medians over the rounds; errors summed)\n");
    if (settings.runs.count(Run::Attack) && !runAttack(settings, scratch, ++drives)) return 1;
    return 0;
}
