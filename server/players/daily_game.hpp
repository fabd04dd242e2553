// The daily game: one start clock for every player on a day (UTC). The
// clock is a fixed function of the day's number d (days since 1970-01-01):
//
//   h = (d * 2654435761) mod 2^32;  h = h XOR (h >> 15);  h = (h * 2246822519) mod 2^32;  h = h XOR (h >> 13)
//   t = h mod 8640000                      (hundredths of a second since midnight)
//   clock = HH:MM:SS.cc of t
//
// so anyone can work out a day's start, but only once they know the day.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "console/numbers.hpp"

namespace server {

std::int64_t dayNumber(std::time_t when);
std::string dayText(std::int64_t day);  // "YYYY-MM-DD"
con::TimeOfDay dailyClock(std::int64_t day);

}  // namespace server
