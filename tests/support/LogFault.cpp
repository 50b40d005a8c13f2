// Preloaded into the server by the tests of a SQLite log that fails, with EIO as a disk's error does.
// BRICKMOOR_LOG_FAULT chooses the fault:
//   first-sync               the store's first sync of the log (through its read-only descriptor;
//                            SQLite's own are read-write) fails; later syncs succeed, as Linux reports
//                            such an error only once.
//   write-after-commits=N    the first frame SQLite writes to the log after N committed transactions
//                            fails, once; the writes after it succeed.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kWriteAfterCommits = "write-after-commits=";
// A log frame is written as its 24-byte header, then its page; bytes 4 to 7 of the header, big-endian,
// are the database's size after the transaction on a commit frame and 0 on the others.
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr off_t kLogHeaderBytes = 32;

std::string_view faultChosen() {
    const char* chosen = std::getenv("BRICKMOOR_LOG_FAULT");
    return chosen ? chosen : "";
}

bool isLog(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target);
    return length > 0 && std::string_view(target, static_cast<std::size_t>(length)).ends_with("-wal");
}

bool isFrameHeader(int fd, std::size_t count, off_t offset) {
    return count == kFrameHeaderBytes && offset >= kLogHeaderBytes && isLog(fd);
}

bool isCommitFrame(const void* header) {
    unsigned char size[4];
    std::memcpy(size, static_cast<const unsigned char*>(header) + 4, sizeof size);
    return (size[0] | size[1] | size[2] | size[3]) != 0;
}

}  // namespace

extern "C" int fdatasync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    static std::atomic<bool> failed{false};
    if (faultChosen() == "first-sync" && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY && isLog(fd) &&
        !failed.exchange(true)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

// SQLite writes its files with pwrite64.
extern "C" ssize_t pwrite64(int fd, const void* data, std::size_t count, off_t offset) {
    static const auto real =
        reinterpret_cast<ssize_t (*)(int, const void*, std::size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite64"));
    static const std::string_view chosen = faultChosen();
    static const long commitsBefore = chosen.starts_with(kWriteAfterCommits)
                                          ? std::atol(chosen.substr(kWriteAfterCommits.size()).data())
                                          : -1;
    static std::atomic<long> commits{0};
    static std::atomic<bool> failed{false};
    if (commitsBefore >= 0 && isFrameHeader(fd, count, offset)) {
        if (commits >= commitsBefore && !failed.exchange(true)) {
            errno = EIO;
            return -1;
        }
        if (isCommitFrame(data)) ++commits;
    }
    return real(fd, data, count, offset);
}
