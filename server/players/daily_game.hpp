// The daily game: one start clock for every player on a day (UTC). The
// clock is a keyed function of the day's number d (days since 1970-01-01)
// and the server's daily key, a secret it makes at its first start:
//
//   h = BLAKE2b of "vimba daily " and d in decimal, keyed with the daily key, 16 bytes out;
//       its first 8 bytes as a little-endian number
//   t = h mod 8640000                      (hundredths of a second since midnight)
//   clock = HH:MM:SS.cc of t
//
// so nobody without the key can work out a day's start before it is played.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "console/numbers.hpp"

namespace server {

std::int64_t dayNumber(std::time_t when);
std::string dayText(std::int64_t day);  // "YYYY-MM-DD"
// `key`: the daily key's bytes (kDailyKeyBytes of them).
con::TimeOfDay dailyClock(std::string_view key, std::int64_t day);

inline constexpr std::size_t kDailyKeyBytes = 32;

}  // namespace server
