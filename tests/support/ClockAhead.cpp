// Preloaded into the server by a test: the wall clock (CLOCK_REALTIME, which std::chrono::system_clock
// reads) runs 90 s ahead, as on a machine whose clock has drifted. Other clocks are left alone.
#include <dlfcn.h>
#include <time.h>

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    static const auto real =
        reinterpret_cast<int (*)(clockid_t, timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && clock == CLOCK_REALTIME) now->tv_sec += 90;
    return result;
}
