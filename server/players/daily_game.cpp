#include "server/players/daily_game.hpp"

#include <chrono>
#include <cstdio>

namespace server {

std::int64_t dayNumber(std::time_t when) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    const auto seconds = static_cast<std::int64_t>(when);
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

std::string dayText(std::int64_t day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

con::TimeOfDay dailyClock(std::int64_t day) {
    auto h = static_cast<std::uint32_t>(static_cast<std::uint64_t>(day) * 2654435761U);
    h ^= h >> 15;
    h *= 2246822519U;
    h ^= h >> 13;
    const std::uint32_t t = h % 8640000U;
    return {static_cast<int>(t / 360000U), static_cast<int>(t / 6000U % 60U), static_cast<int>(t / 100U % 60U),
            static_cast<int>(t % 100U)};
}

}  // namespace server
