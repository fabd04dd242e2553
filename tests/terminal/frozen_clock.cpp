// Preloaded into a program under test: every clock the C library offers stands
// still at 12:00:00.00, as when a run is replayed at a fixed time of day.
#include <time.h>

extern "C" int clock_gettime(clockid_t, timespec* t) {
    t->tv_sec = 12 * 3600;
    t->tv_nsec = 0;
    return 0;
}
