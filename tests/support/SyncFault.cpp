// Preloaded into the server by a test: the store's first sync of a SQLite log (through a read-only
// descriptor; SQLite's own are read-write) fails with EIO, as a disk's write error does, and later
// syncs succeed, as Linux reports such an error only once.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

extern "C" int fdatasync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    static std::atomic<bool> failed{false};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target);
    if (length > 0 && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY &&
        std::string_view(target, static_cast<std::size_t>(length)).ends_with("-wal") &&
        !failed.exchange(true)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
