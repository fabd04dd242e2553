// The clocks through clock_gettime(2) and localtime_r.
#include "system/clocks.hpp"

#include <ctime>

namespace con {

// Both functions read seconds and nanoseconds separately; this one joins them into a double, the
// other splits them into local time fields.
double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TimeOfDay localTimeOfDay() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    // Cuts rather than rounds: 987654321 nanoseconds give 98.
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
}

}  // namespace con
