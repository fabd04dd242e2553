/*
 * Turns a moment into a UTC day number, and a day number into its date text or its start clock.
 * The results depend on the arguments alone, so a key and a day give the same clock each time.
 */
#include "server/players/daily_game.hpp"

#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace server {

std::int64_t dayNumber(std::time_t when) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    const auto seconds = static_cast<std::int64_t>(when);
    // Integer division truncates towards zero, so times before 1970 are rounded down by hand: -1
    // gives -((1 + 86399) / 86400) = -1, not day 0.
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

std::string dayText(std::int64_t day) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

con::TimeOfDay dailyClock(std::string_view key, std::int64_t day) {
    const std::string message = "vimba daily " + std::to_string(day);
    std::array<unsigned char, 16> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
    std::uint64_t h = 0;
    // Goes from byte 7 down to byte 0, whatever the machine's byte order.
    for (std::size_t i = 8; i-- > 0;) h = h << 8 | digest[i];
    const auto t = static_cast<std::uint32_t>(h % 8640000U);
    // For example, t = 4530678 gives 12:35:06.78.
    return {static_cast<int>(t / 360000U), static_cast<int>(t / 6000U % 60U), static_cast<int>(t / 100U % 60U),
            static_cast<int>(t % 100U)};
}

}  // namespace server
