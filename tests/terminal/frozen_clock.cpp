// Preloaded into a program under test: the time of day stands still at
// 12:00:00.00 UTC, as when a run is replayed at a fixed time of day. Every
// clock that does not tell the time of day (the monotonic clock that times
// tones and keys, the process's CPU time) runs on as usual.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

namespace {

constexpr time_t kNoon = 12 * 3600;

bool tellsTimeOfDay(clockid_t clock) {
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* t) {
    if (tellsTimeOfDay(clock)) {
        t->tv_sec = kNoon;
        t->tv_nsec = 0;
        return 0;
    }
    using ClockGettime = int (*)(clockid_t, timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real(clock, t);
}

extern "C" int gettimeofday(timeval* tv, void*) {
    tv->tv_sec = kNoon;
    tv->tv_usec = 0;
    return 0;
}

extern "C" time_t time(time_t* out) {
    if (out) *out = kNoon;
    return kNoon;
}
