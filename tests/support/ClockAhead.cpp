// Preloaded into the server by a test: the wall clock (CLOCK_REALTIME, which std::chrono::system_clock
// reads) runs ahead by the whole seconds written in the file that BRICKMOOR_CLOCK_AHEAD_FILE names,
// read again on every call, so that a test can move a running server's clock (replacing the file by a
// rename, so that no read sees it half written). Other clocks are left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

long secondsAhead() {
    static const char* const path = std::getenv("BRICKMOOR_CLOCK_AHEAD_FILE");
    if (path == nullptr) return 0;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    char text[32] = {};
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    return length > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    static const auto real =
        reinterpret_cast<int (*)(clockid_t, timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && clock == CLOCK_REALTIME) now->tv_sec += secondsAhead();
    return result;
}
